#pragma once

#include <QString>
#include <QWidget>
#include <array>

class AdminSession;
class QLabel;
class QLineEdit;

// The Setup window's "Cameras" page: the unit's camera titles, edited and sent as command lines. It keeps
// which titles were edited since they were last shown or sent; the window asks the questions around it.
class AdminCamerasPage : public QWidget
{
    Q_OBJECT

Q_SIGNALS:
    void setClicked();
    void closeClicked();

public:
    explicit AdminCamerasPage(AdminSession& admin, QWidget* parent = nullptr);

    // The titles of cameras 1 to cameraCount; the rest are hidden. Forgets every edit.
    void showTitles(const std::array<QString, 16>& titles, int cameraCount);
    // One command line per edited title, in camera order.
    void sendChangedTitles();
    quint16 changedTitles() const { return m_changedTitles; }
    void forgetChanges() { m_changedTitles = 0; }

private:
    AdminSession& m_admin;
    quint16 m_changedTitles = 0;
    std::array<QLabel*, 16> m_camLabels{};
    std::array<QLineEdit*, 16> m_camTitles{};
};
