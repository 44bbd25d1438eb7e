#include "ui/hidden_picture.h"

#include <QEvent>
#include <QLayout>
#include <QLayoutItem>
#include <QPainter>
#include <QStyle>
#include <QWidget>
#include <algorithm>

namespace pimble {

struct HiddenPicture::Place {
  QSize size;
  Qt::Alignment alignment;                                   // in the layout's room
  Qt::Alignment picture = Qt::AlignLeft | Qt::AlignVCenter;  // in its place
  bool rowTall = false;
  QRect room;  // what the layout gave
  Qt::LayoutDirection direction = Qt::LeftToRight;
};

namespace {

// Sized and placed as a widget of fixed size is: its layout's item shares
// the place with the picture, whichever of the two goes first.
class PictureItem : public QLayoutItem {
 public:
  explicit PictureItem(std::shared_ptr<HiddenPicture::Place> place, QWidget* host)
      : place_(std::move(place)), host_(host) {
    setAlignment(place_->alignment);
  }
  QSize sizeHint() const override { return place_->size; }
  QSize minimumSize() const override { return place_->size; }
  QSize maximumSize() const override {
    return place_->rowTall ? QSize(place_->size.width(), QLAYOUTSIZE_MAX) : place_->size;
  }
  Qt::Orientations expandingDirections() const override { return {}; }
  bool isEmpty() const override { return false; }
  void setGeometry(const QRect& room) override {
    const QRect before = geometry();
    place_->room = room;
    place_->direction = host_ != nullptr ? host_->layoutDirection() : Qt::LeftToRight;
    if (host_ != nullptr && geometry() != before) {
      host_->update(before);
      host_->update(geometry());
    }
  }
  QRect geometry() const override {
    const QRect room = place_->room;
    if (room.isNull()) return {};
    if (place_->rowTall) {
      const int width = std::min(place_->size.width(), room.width());
      return {room.x() + (room.width() - width) / 2, room.y(), width, room.height()};
    }
    // Where Qt puts a widget of that size in the room its layout gives it:
    // at the alignment's side, or in the middle, the odd pixel below and
    // to the right of it.
    const QSize size = place_->size.boundedTo(room.size());
    const Qt::Alignment across = QStyle::visualAlignment(place_->direction, place_->alignment);
    int x = room.x();
    int y = room.y();
    if (across & Qt::AlignRight)
      x += room.width() - size.width();
    else if (!(across & Qt::AlignLeft))
      x += (room.width() - size.width()) / 2;
    if (place_->alignment & Qt::AlignBottom)
      y += room.height() - size.height();
    else if (!(place_->alignment & Qt::AlignTop))
      y += (room.height() - size.height()) / 2;
    return {QPoint(x, y), size};
  }

 private:
  std::shared_ptr<HiddenPicture::Place> place_;
  QWidget* host_;
};

}  // namespace

HiddenPicture::HiddenPicture(QWidget* host, QSize size)
    : QObject(host), host_(host), place_(std::make_shared<Place>()) {
  place_->size = size;
  host->installEventFilter(this);
}

QLayoutItem* HiddenPicture::place(Qt::Alignment alignment) {
  place_->alignment = alignment;
  return new PictureItem(place_, host_);
}

QLayoutItem* HiddenPicture::placeAsTallAsItsRow(Qt::Alignment alignment) {
  place_->rowTall = true;
  // The item keeps no alignment of its own: the room is the row's.
  place_->alignment = {};
  setAlignment(alignment);
  return new PictureItem(place_, host_);
}

void HiddenPicture::setAlignment(Qt::Alignment alignment) {
  place_->picture = alignment;
  host_->update(geometry());
}

void HiddenPicture::setPixmap(const QPixmap& pixmap) {
  pixmap_ = pixmap;
  host_->update(geometry());
}

QSize HiddenPicture::size() const {
  return place_->size;
}

void HiddenPicture::setSize(QSize size) {
  if (size == place_->size) return;
  host_->update(geometry());
  place_->size = size;
  if (host_->layout() != nullptr) host_->layout()->invalidate();
  host_->update(geometry());
}

QRect HiddenPicture::geometry() const {
  return PictureItem(place_, nullptr).geometry();
}

bool HiddenPicture::eventFilter(QObject* watched, QEvent* event) {
  if (watched != host_ || event->type() != QEvent::Paint) return false;
  // The host draws itself first; its pictures go on top, under its
  // children, which are drawn after it. The first of its pictures to see
  // the paint draws them all: the paint goes no further.
  static_cast<QObject*>(host_)->event(event);
  QPainter painter(host_);
  for (const HiddenPicture* picture :
       host_->findChildren<const HiddenPicture*>(Qt::FindDirectChildrenOnly)) {
    const QRect room = picture->geometry();
    if (picture->pixmap_.isNull() || room.isEmpty()) continue;
    // As a label draws it: a picture stretched to its place's points would
    // be resampled, and blur, where a point is not a whole number of
    // pixels (a screen scaled by 1.5).
    host_->style()->drawItemPixmap(
        &painter, room,
        QStyle::visualAlignment(picture->place_->direction, picture->place_->picture),
        picture->pixmap_);
  }
  return true;
}

}  // namespace pimble
