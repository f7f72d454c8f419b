#pragma once

#include <QGroupBox>
#include <QRect>
#include <QStringList>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

// The main window's test panel for service staff ("TEST PANEL", hidden until its key sequence): transport
// switches, time-out choices, the unit's identity, the running instances, the window's handle, the OEM
// number and the positions of the window's panels and pictures. Most controls only call what the window
// gives it through the hooks; the window wires the transport and time-out controls itself.
class TestPanel : public QGroupBox
{
    Q_OBJECT

public:
    struct Hooks
    {
        std::function<quint16()> udpBasePort;
        std::function<void(int tile)> selectTile;           // the Active Quad buttons, tiles 1 to 4
        std::function<QString()> unitId;                    // the identity text of the last connect reply
        std::function<QStringList()> instances;             // the instance numbers of the running viewers
        std::function<void()> stopSocketRead;               // the video channel stops reading, for good
        std::function<void(bool)> audioEnabled;             // the program-wide audio switch
        std::function<QString()> oemStorePath;              // the store that holds the OEM number
        std::function<void(const QStringList&)> addPosText; // lines for the POS window's text pane
    };

    explicit TestPanel(QWidget* parent = nullptr);

    void setHooks(Hooks hooks) { m_hooks = std::move(hooks); }

    QCheckBox* chkForceTCP() const { return m_chkForceTCP; }
    QCheckBox* chkIgnoreUDPCheckReply() const { return m_chkIgnoreUDPCheckReply; }
    QPushButton* cmdUDPCheck() const { return m_cmdUDPCheck; }
    QPushButton* cmdSystemStatus() const { return m_cmdSystemStatus; }
    QLabel* lblUDPStatus() const { return m_lblUDPStatus; }
    QRadioButton* optIgnoreImageTimeout() const { return m_optIgnoreImageTimeout; }
    QRadioButton* optDefaultImageTimeout() const { return m_optDefaultImageTimeout; }
    QRadioButton* optCustomImageTimeout() const { return m_optCustomImageTimeout; }
    QLineEdit* txtCustomImageTimeout() const { return m_txtCustomImageTimeout; }
    QCheckBox* chkAudioEnabled() const { return m_chkAudioEnabled; }
    QListWidget* lstCustomLaunchApp() const { return m_lstCustomLaunchApp; }

    // One line of "Get Bitmap Positions": the name, then the rectangle in window coordinates.
    static QString BitmapPositionLine(const QString& name, const QRect& rect);
    // The window's panels and pictures, in the order they were created: named group boxes and frames
    // ("pnl..." and "Panel...") and labels that show a picture.
    static QStringList BitmapPositions(const QWidget& window);
    // The window handle as "(decimal,0x" and eight hexadecimal digits ")".
    static QString HandleText(quint64 handle);

    void Button1Click();
    void Button2Click();
    void cmdUDPPortClick();
    void spcmdQuadClick(int tile);
    void cmdShowMACClick();
    void cmdCreateInstanceListClick();
    void cmdHandleClick();
    void cmdStopSocketReadClick();
    void chkAudioEnabledClick();
    void txtOEMChange(int number);
    void cmdGetBitmapPositionsClick();

private:
    QPushButton* button(const QString& text, const char* name);

    Hooks m_hooks;
    QCheckBox* m_chkForceTCP = nullptr;
    QCheckBox* m_chkIgnoreUDPCheckReply = nullptr;
    QPushButton* m_cmdUDPCheck = nullptr;
    QPushButton* m_cmdSystemStatus = nullptr;
    QPushButton* m_cmdStopSocketRead = nullptr;
    QLabel* m_lblUDPStatus = nullptr;
    QLabel* m_lblMAC = nullptr;
    QLabel* m_lblHandle = nullptr;
    QListWidget* m_lstPreviousInstances = nullptr;
    QListWidget* m_lstCustomLaunchApp = nullptr;
    QRadioButton* m_optIgnoreImageTimeout = nullptr;
    QRadioButton* m_optDefaultImageTimeout = nullptr;
    QRadioButton* m_optCustomImageTimeout = nullptr;
    QLineEdit* m_txtCustomImageTimeout = nullptr;
    QCheckBox* m_chkAudioEnabled = nullptr;
    QSpinBox* m_txtOEM = nullptr;
    QPlainTextEdit* m_memoBMPPos = nullptr;
};
