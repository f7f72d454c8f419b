#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

// The favourite dialog: a name and an address, with "Add" or "Modify" as its button. Neither may be empty.
class TfrmFavoriteAdd : public QDialog
{
    Q_OBJECT

Q_SIGNALS:
    // Each time the dialog is on screen, once it shows (tests fill and answer it from here).
    void shown();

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

private:
    QLineEdit* m_txtName = nullptr;
    QLineEdit* m_txtAddress = nullptr;
    QPushButton* m_cmdAdd = nullptr;
};
