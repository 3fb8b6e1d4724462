#pragma once
// Pictures by name, as the control objects give them: image files, Qt resources, and icons of
// the desktop's icon theme ("theme:document-new"). A theme without the icon (or no theme at
// all, as on a bare X server) gets a drawing of our own, so the icon shows on any desktop.

#include <QIcon>
#include <QPixmap>
#include <QString>

namespace qtb {

// The icon of a picture name; a null icon for "" or an unreadable file.
QIcon PictureIcon(const QString& picture);
// The icon drawn here for a theme icon name (document-new, document-save, edit-delete,
// system-search, document-print, process-stop, application-exit); a null icon for other names.
QIcon DrawnIcon(const QString& name);
// A picture as an image, at its own size (a theme icon at `iconSide` pixels).
QPixmap PicturePixmap(const QString& picture, int iconSide = 32);

}  // namespace qtb
