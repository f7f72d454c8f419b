#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The information window ("Information"): one line of text and an "&Ok" button.
class TfrmInfo : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmInfo(QWidget* parent = nullptr);

    // Modal notice; returns when OK is pressed (or at once in unattended runs).
    void ShowMessage(const QString& text);
    // A notice left on screen while the program works (e.g. "Please Wait..."); hide() takes it away.
    void ShowWhileBusy(const QString& text);

    QString text() const;
    QLabel* lblText() const { return m_lblText; }
    QPushButton* mmcmdOk() const { return m_mmcmdOk; }

private:
    QLabel* m_lblText = nullptr;
    QPushButton* m_mmcmdOk = nullptr;
};
