#pragma once

#include <QDialog>
#include <array>

class QLabel;
class QPushButton;

// The four-line information window ("Information", "Ok").
class TfrmLongInfo : public QDialog
{
    Q_OBJECT

public:
    static constexpr int LineCount = 4;

    explicit TfrmLongInfo(QWidget* parent = nullptr);

    // Modal notice of up to four lines; returns when OK is pressed (or at once in unattended runs).
    void ShowMessage(const QString& line1, const QString& line2 = {}, const QString& line3 = {},
                     const QString& line4 = {});

    QLabel* lblLine(int n) const; // n = 1..4
    QPushButton* mmcmdOk() const { return m_mmcmdOk; }

private:
    std::array<QLabel*, LineCount> m_lines{};
    QPushButton* m_mmcmdOk = nullptr;
};
