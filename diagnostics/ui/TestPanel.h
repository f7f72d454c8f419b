#pragma once

#include <QGroupBox>
#include <QRect>
#include <QStringList>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSpinBox;

// The main window's test panel for service staff ("TEST PANEL", hidden until its key sequence): transport
// switches, time-out choices, the unit's identity, the running instances, the window's handle, the OEM
// number and the positions of the window's panels and pictures. Most controls only call what the window
// reports or asks of its source; the window wires the transport and time-out controls itself.
class TestPanel : public QGroupBox
{
    Q_OBJECT

Q_SIGNALS:
    void tileSelected(int tile);                 // the Active Quad buttons, tiles 1 to 4
    void stopSocketReadRequested();              // the video channel stops reading, for good
    void audioEnabledToggled(bool on);           // the program-wide audio switch
    void posTextAdded(const QStringList& lines); // lines for the POS window's text pane

public:
    // What the panel shows when asked; the window gives one that reads its session and store.
    class Source
    {
    public:
        virtual ~Source() = default;
        virtual quint16 udpBasePort() const = 0;
        virtual QString unitId() const = 0;        // the identity text of the last connect reply
        virtual QStringList instances() const = 0; // the instance numbers of the running viewers
        virtual QString oemStorePath() const = 0;  // the store that holds the OEM number
    };

    explicit TestPanel(QWidget* parent = nullptr);
    ~TestPanel() override;

    void setSource(std::unique_ptr<Source> source);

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

    // As wide as its controls beside the vertical scroll bar: they scroll up and down, never sideways.
    QSize minimumSizeHint() const override;

private:
    QPushButton* button(const QString& text, const char* name);

    std::unique_ptr<Source> m_source;
    QScrollArea* m_scroll = nullptr;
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
