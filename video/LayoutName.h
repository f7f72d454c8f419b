#pragma once

#include <QString>

namespace Layouts {

// A layout's name as the operator reads it in menus and lists ("Full", "Quad", ... "Sixteen"), translated;
// empty for a number that is no layout.
QString Name(int displayMode);

} // namespace Layouts
