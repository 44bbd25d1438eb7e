#pragma once

#include <QApplication>
#include <QWidget>

namespace pimble::form {

// Has an event filter of the application serve `window`: the filter (made
// and installed once, for every window that asks) sees the events of the
// window's widgets before they do, wherever they were created, and tells
// the windows it serves by `mark`, a property set here on each.
template <class Filter>
void serveWindow(QWidget* window, const char* mark) {
  static Filter* filter = [] {
    auto* f = new Filter(qApp);
    qApp->installEventFilter(f);
    return f;
  }();
  (void)filter;
  window->setProperty(mark, true);
}

}  // namespace pimble::form
