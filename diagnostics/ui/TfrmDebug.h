#pragma once

#include <QColor>
#include <QStringList>
#include <QWidget>
#include <deque>
#include <vector>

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

Q_SIGNALS:
    // A unit command line to send (the controller's SendMCICommand): the text of txtMCI ("Send MCI"), or
    // "M\SET\SYSTEM_NAME\" and the text of txtSystemName ("System Name").
    void mciCommandRequested(const QString& line);

public:
    static constexpr int Memo1MaxLines = 150;
    static constexpr int Memo2MaxLines = 10;

    explicit TfrmDebug(QWidget* parent = nullptr);

    // One line of the log as the window shows it: filtered by its level's box, time-stamped, coloured.
    void appendLine(int level, const QString& text);
    void clear();

    // The colour of a level's lines (black for levels without a box), and the level's filter box.
    static QColor levelColour(int level);
    QCheckBox* filterBox(int level) const;
    // 96 / pixels per inch, or 1 at 96.
    static double scaleFactor(double pixelsPerInch);

    // The panes' lines (kept even while the window is hidden) ...
    QStringList memo1Lines() const;
    QStringList memo2Lines() const;
    QColor memo1LineColour(int index) const;
    // ... and what the panes' widgets show now.
    QStringList memo1PaneLines() const;
    QStringList memo2PaneLines() const;
    QColor memo1PaneLineColour(int index) const;

    QPlainTextEdit* memo1() const { return m_memo1; }
    QPlainTextEdit* memo2() const { return m_memo2; }
    QLineEdit* txtMCI() const { return m_txtMCI; }
    QLineEdit* txtSystemName() const { return m_txtSystemName; }
    QPushButton* cmdSendMCI() const { return m_cmdSendMCI; }
    QPushButton* cmdSystemName() const { return m_cmdSystemName; }
    QPushButton* cmdClear() const { return m_cmdClear; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct Line
    {
        QString text;
        QColor colour;
    };

    void rebuildPanes();
    void cmdSendMCIClick();
    void cmdSystemNameClick();
    void sendMCI(const QString& line);

    QPlainTextEdit* m_memo1 = nullptr;
    QPlainTextEdit* m_memo2 = nullptr;
    // What the panes hold. While the window is hidden only these are kept, so a busy log costs next to
    // nothing until someone looks; showing the window fills the panes from them.
    std::deque<Line> m_memo1Lines;
    std::vector<Line> m_memo2Lines;
    bool m_panesStale = false;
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
};
