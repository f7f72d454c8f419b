#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The confirmation dialog ("Confirm"): one line of text, "Yes" and "No"; No is the default button so that
// a hurried Enter never loses work.
class TfrmYesNo : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmYesNo(QWidget* parent = nullptr);

    // True when Yes was pressed. Some callers caption the question themselves (e.g. "Setup").
    bool Ask(const QString& text, const QString& caption = QString());

    QLabel* lblText() const { return m_lblText; }
    QPushButton* mmcmdYes() const { return m_mmcmdYes; }
    QPushButton* mmcmdNo() const { return m_mmcmdNo; }

private:
    QLabel* m_lblText = nullptr;
    QPushButton* m_mmcmdYes = nullptr;
    QPushButton* m_mmcmdNo = nullptr;
};
