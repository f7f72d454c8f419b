#pragma once

#include <QColor>
#include <QStringList>
#include <QWidget>
#include <functional>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The debug window ("Debug"): the running log in Memo1 (about 150 lines), the latest lines in Memo2 (up
// to 10), filtered by level and coloured. Showing or hiding it does not affect logging: every line still
// reaches standard error and the debug file through the sink.
class TfrmDebug : public QWidget
{
    Q_OBJECT

public:
    static constexpr int Memo1MaxLines = 150;
    static constexpr int Memo2MaxLines = 10;

    explicit TfrmDebug(QWidget* parent = nullptr);

    // Sends a unit command line (the controller's SendMCICommand); "Send MCI" and "System Name" use it.
    void setSendMCICommand(std::function<void(const QString&)> send) { m_sendMCICommand = std::move(send); }

    // One line of the log as the window shows it: filtered by its level's box, time-stamped, coloured.
    void appendLine(int level, const QString& text);
    void clear();

    // The colour of a level's lines (black for levels without a box), and the level's filter box.
    static QColor levelColour(int level);
    QCheckBox* filterBox(int level) const;
    // 96 / pixels per inch, or 1 at 96.
    static double scaleFactor(double pixelsPerInch);

    QStringList memo1Lines() const;
    QStringList memo2Lines() const;
    QColor memo1LineColour(int index) const;

    QPlainTextEdit* memo1() const { return m_memo1; }
    QPlainTextEdit* memo2() const { return m_memo2; }
    QLineEdit* txtMCI() const { return m_txtMCI; }
    QLineEdit* txtSystemName() const { return m_txtSystemName; }
    QPushButton* cmdSendMCI() const { return m_cmdSendMCI; }
    QPushButton* cmdSystemName() const { return m_cmdSystemName; }
    QPushButton* cmdClear() const { return m_cmdClear; }

private:
    void cmdSendMCIClick();
    void cmdSystemNameClick();
    void sendMCI(const QString& line);

    QPlainTextEdit* m_memo1 = nullptr;
    QPlainTextEdit* m_memo2 = nullptr;
    int m_memo2Lines = 0;
    QCheckBox* m_chkGeneral = nullptr;
    QCheckBox* m_chkFunctionTrace = nullptr;
    QCheckBox* m_chkBoundsCheck = nullptr;
    QCheckBox* m_chkMessages = nullptr;
    QCheckBox* m_chkTimer = nullptr;
    QLineEdit* m_txtMCI = nullptr;
    QLineEdit* m_txtSystemName = nullptr;
    QPushButton* m_cmdSendMCI = nullptr;
    QPushButton* m_cmdSystemName = nullptr;
    QPushButton* m_cmdClear = nullptr;
    std::function<void(const QString&)> m_sendMCICommand;
};
