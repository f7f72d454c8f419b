#pragma once

#include <QFrame>
#include <QList>

class CameraChoice;
class EventSearch;
class QCheckBox;
class QLabel;
class PeriodFields;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QWidget;

// The event panel (pnlEvents) of the main window: the filter page (types, state, From and To, cameras) and
// the list page (twelve events a page, paging, "Auto Update", "Still", "Play" and "Copy"). It shows what
// the event search decides and passes the operator's actions to it; the search owns every rule.
class EventPanel : public QFrame
{
    Q_OBJECT

public:
    EventPanel(EventSearch& search, QWidget* parent = nullptr);

    // Lies over `anchor` (the session's controls beside the pictures) while it is open, rather than taking
    // room of its own beside them: the window keeps its size.
    void floatOver(QWidget& anchor);

    QTreeWidget* EventListView() const { return m_list; }
    QLineEdit* field(int index) const;
    // Camera 9's is the first row's "9".
    QCheckBox* cameraBox(int camera) const;
    QCheckBox* cameraBox9b() const;
    // The row selected in the list, -1 for none.
    int selectedRow() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildFilterPage();
    void buildListPage();
    void render();
    void fillRows();
    void showBoundTexts(bool from, const QString& time, const QString& date);
    void typeBoxClicked();
    void stateClicked();
    void listClick();
    void selectRow(int row);

    EventSearch& m_search;
    QLabel* m_lblEventFilter = nullptr;
    QLabel* m_lblEventLog = nullptr;
    QWidget* m_pnlFilter = nullptr;
    QCheckBox* m_chkTypeSystem = nullptr;
    QCheckBox* m_chkTypeActivity = nullptr;
    QCheckBox* m_chkTypeAlarm = nullptr;
    QCheckBox* m_chkTypeKeyword = nullptr;
    QRadioButton* m_rdoStateOff = nullptr;
    QRadioButton* m_rdoStateOn = nullptr;
    QRadioButton* m_rdoStateBoth = nullptr;
    PeriodFields* m_period = nullptr;
    CameraChoice* m_cameras = nullptr;
    QTreeWidget* m_list = nullptr;
    QPushButton* m_cmdEventFilter = nullptr;
    QPushButton* m_cmdEventList = nullptr;
    QPushButton* m_cmdEventClose = nullptr;
    QPushButton* m_cmdEventNext = nullptr;
    QPushButton* m_cmdEventPrevious = nullptr;
    QCheckBox* m_cboUpdateImages = nullptr;
    QPushButton* m_cmdEventGrabImage = nullptr;
    QPushButton* m_cmdEventPlayImage = nullptr;
    QPushButton* m_cmdEventCopy = nullptr;
    int m_keepRow = -1;
    bool m_keepFocus = false;
};
