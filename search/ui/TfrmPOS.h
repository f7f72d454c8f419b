#pragma once

#include "search/PosSearch.h"
#include "search/ui/YesNoQuestion.h"

#include <QDialog>
#include <array>

class CameraChoice;
class QButtonGroup;
class QCheckBox;
class QLabel;
class PeriodFields;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class QWidget;

// The "Text" window (frmPOS): the upper pane with the POS text that travels in the picture stream, the
// search form (text, From and To with "Now", cameras with "All" and "None"), and the page of eight found
// lines with Previous, Next and Copy. Created once with the main window and shown and hidden; it shows what
// the POS search decides and passes the operator's actions to it.
class TfrmPOS : public QDialog
{
    Q_OBJECT

public:
    static constexpr int ClientWidth = 406;
    static constexpr int ClientHeight = 555;
    static constexpr int MemoHeight = 321;

    // Whether a running search stops is asked with the message box, or with `question`.
    TfrmPOS(PosSearch& search, QWidget* parent = nullptr);
    TfrmPOS(PosSearch& search, YesNoQuestion& question, QWidget* parent = nullptr);

    // The upper pane: emptied, and the twenty current lines of the picture stream (slot 19 first).
    void ClearText();
    void ShowText(const QStringList& lines);
    // Opened from the picture menu: at the right edge of the screen, beside the main window (its top and
    // height), with From and To set to the present.
    void OpenBeside(const QWidget* mainWindow);
    // Without a unit (an archive played) the window only shows the text the pictures carry: there is no
    // one to search.
    void setSearchOffered(bool offered);

    QPlainTextEdit* Memo1() const { return m_memo; }
    QTreeWidget* lstPosResults() const { return m_list; }
    QLineEdit* field(int index) const;
    // By box index (CameraBoxes).
    QCheckBox* cameraBox(int index) const;
    int selectedRow() const;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildFilterPanel();
    void buildResultsPanel();
    void render();
    void fillRows();
    void arrangeCameras(int cameraCount);
    void setNow(bool from);
    void cmdPOSSearchClick();
    void cmdSelectFilterClick();
    void cmdCloseClick();
    bool askStop();

    PosSearch& m_search;
    MessageBoxQuestion m_messageBox;
    YesNoQuestion& m_question;
    QPlainTextEdit* m_memo = nullptr;
    QWidget* m_pnlPOSFilter = nullptr;
    QWidget* m_pnlPOSResults = nullptr;
    QLineEdit* m_txtSearchText = nullptr;
    PeriodFields* m_period = nullptr;
    CameraChoice* m_cameras = nullptr;
    QTreeWidget* m_list = nullptr;
    QPushButton* m_cmdPOSSearch = nullptr;
    QPushButton* m_cmdPosPrevious = nullptr;
    QPushButton* m_cmdPosNext = nullptr;
    QPushButton* m_cmdPOSCopy = nullptr;
    QLabel* m_lblSearching = nullptr;
    QPushButton* m_cmdSelectFilter = nullptr;
    QPushButton* m_cmdSelectResults = nullptr;
    QPushButton* m_cmdClose = nullptr;
    QButtonGroup* m_filterResults = nullptr;
};
