#pragma once

#include <QDialog>
#include <functional>

class QLineEdit;
class QPushButton;

// The favourite dialog: a name and an address, with "Add" or "Modify" as its button. Neither may be empty.
class TfrmFavoriteAdd : public QDialog
{
    Q_OBJECT

public:
    // dayBeforeMonth chooses the caption's wording ("Add to Favourites" / "Add to Favorites").
    TfrmFavoriteAdd(bool dayBeforeMonth, QWidget* parent = nullptr);

    // Shows the dialog modally with these texts and button caption; true when the operator confirmed.
    bool ask(const QString& buttonCaption, const QString& name, const QString& address);
    QString name() const;
    QString address() const;

    QLineEdit* txtName() const { return m_txtName; }
    QLineEdit* txtAddress() const { return m_txtAddress; }
    QPushButton* cmdAdd() const { return m_cmdAdd; }
    void cmdAddClick();

    // Tests fill the dialog through this; it runs each time the dialog is showing.
    void setScript(std::function<void(TfrmFavoriteAdd&)> script) { m_script = std::move(script); }

private:
    QLineEdit* m_txtName = nullptr;
    QLineEdit* m_txtAddress = nullptr;
    QPushButton* m_cmdAdd = nullptr;
    std::function<void(TfrmFavoriteAdd&)> m_script;
};
