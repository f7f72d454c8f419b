#include "platform/WindowSwitcher.h"

#include <QGuiApplication>
#include <QList>
#include <algorithm>

#ifdef VIDORA_HAVE_XCB
#include <QtGui/qguiapplication_platform.h>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>
#endif

namespace {

class UnavailableSwitcher : public WindowSwitcher
{
public:
    Result RaiseWindowTitled(const QString&) override { return Result::NotAvailable; }
};

#ifdef VIDORA_HAVE_XCB

// Replies are allocated by xcb and freed with free().
template <typename Reply>
using XcbReply = std::unique_ptr<Reply, decltype(&std::free)>;

template <typename Reply>
XcbReply<Reply> Own(Reply* reply)
{
    return XcbReply<Reply>(reply, &std::free);
}

// Window properties are written by other programs: lists and titles are read only up to these sizes.
constexpr uint32_t MaximumWindows = 4096;   // 32-bit items of a window list
constexpr uint32_t MaximumTitleWords = 256; // 1024 bytes of a title
constexpr uint32_t IconicState = 3;         // ICCCM WM_STATE

class X11Switcher : public WindowSwitcher
{
public:
    X11Switcher(xcb_connection_t* connection, xcb_window_t root) : m_connection(connection), m_root(root) {}

    Result RaiseWindowTitled(const QString& titlePrefix) override
    {
        for (const xcb_window_t window : candidates()) {
            if (!title(window).startsWith(titlePrefix))
                continue;
            raise(window);
            return Result::Raised;
        }
        return Result::NotFound;
    }

private:
    xcb_atom_t atom(const char* name) const
    {
        const auto reply = Own(xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name), nullptr));
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    XcbReply<xcb_get_property_reply_t> property(xcb_window_t window, xcb_atom_t name, xcb_atom_t type,
                                                uint32_t maximumWords) const
    {
        if (name == XCB_ATOM_NONE)
            return Own<xcb_get_property_reply_t>(nullptr);
        return Own(xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, window, name, type, 0, maximumWords), nullptr));
    }

    // 32-bit items of a property of the given type; empty when it is missing or of another form.
    QList<uint32_t> words(xcb_window_t window, xcb_atom_t name, xcb_atom_t type, uint32_t maximumWords) const
    {
        QList<uint32_t> items;
        const auto reply = property(window, name, type, maximumWords);
        if (!reply || reply->type != type || reply->format != 32)
            return items;
        const int count = std::min<int>(xcb_get_property_value_length(reply.get()) / 4, int(maximumWords));
        const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
        for (int i = 0; i < count; ++i)
            items << values[i];
        return items;
    }

    // The top-level windows, topmost first: the window manager's stacking list when there is one,
    // otherwise the root's children (which are the top-level windows when no window manager runs).
    QList<xcb_window_t> candidates() const
    {
        QList<xcb_window_t> windows = words(m_root, atom("_NET_CLIENT_LIST_STACKING"), XCB_ATOM_WINDOW, MaximumWindows);
        if (windows.isEmpty())
            windows = words(m_root, atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, MaximumWindows);
        if (windows.isEmpty()) {
            const auto tree = Own(xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, m_root), nullptr));
            if (tree) {
                const int count = std::min<int>(xcb_query_tree_children_length(tree.get()), int(MaximumWindows));
                const xcb_window_t* children = xcb_query_tree_children(tree.get());
                windows = QList<xcb_window_t>(children, children + count);
            }
        }
        // Stacking lists run from the bottom up.
        std::reverse(windows.begin(), windows.end());
        return windows;
    }

    QString title(xcb_window_t window) const
    {
        const xcb_atom_t utf8 = atom("UTF8_STRING");
        if (const auto name = property(window, atom("_NET_WM_NAME"), utf8, MaximumTitleWords);
            name && name->type == utf8 && name->format == 8)
            return QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(name.get())),
                                     xcb_get_property_value_length(name.get()));
        if (const auto name = property(window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, MaximumTitleWords);
            name && name->type == XCB_ATOM_STRING && name->format == 8)
            return QString::fromLatin1(static_cast<const char*>(xcb_get_property_value(name.get())),
                                       xcb_get_property_value_length(name.get()));
        return QString();
    }

    void raise(xcb_window_t window) const
    {
        const xcb_atom_t wmState = atom("WM_STATE");
        const QList<uint32_t> state = words(window, wmState, wmState, 1);
        // A client takes its window out of the iconic state by mapping it.
        if (!state.isEmpty() && state.first() == IconicState)
            xcb_map_window(m_connection, window);
        const uint32_t above[] = {XCB_STACK_MODE_ABOVE};
        xcb_configure_window(m_connection, window, XCB_CONFIG_WINDOW_STACK_MODE, above);
        // The window manager restores, raises and focuses a window on this request.
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = atom("_NET_ACTIVE_WINDOW");
        message.data.data32[0] = 2; // the request comes on the user's behalf
        message.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(m_connection, 0, m_root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
        xcb_flush(m_connection);
    }

    xcb_connection_t* m_connection;
    xcb_window_t m_root;
};

#endif

} // namespace

std::unique_ptr<WindowSwitcher> WindowSwitcher::ForDesktop()
{
#ifdef VIDORA_HAVE_XCB
    if (const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr) {
        xcb_connection_t* connection = x11->connection();
        if (connection) {
            const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
            if (screens.rem > 0)
                return std::make_unique<X11Switcher>(connection, screens.data->root);
        }
    }
#endif
    return std::make_unique<UnavailableSwitcher>();
}
