/*
 * Gives tests a temporary program folder and whole-file reads and writes: a folder that cannot be
 * made, or a file that cannot be opened for writing, throws std::runtime_error, while a file that
 * cannot be read reads as empty.
 */
#include "testutil.h"

#include <QFile>
#include <stdexcept>
#include <utility>

namespace testutil {

TempHome::TempHome() {
  if (!dir_.isValid()) throw std::runtime_error("cannot create a temporary folder");
}

void TempHome::Renew() {
  // The new folder is made and checked before the old one is given up, so a failure here leaves
  // the current folder in use.
  QTemporaryDir fresh;
  if (!fresh.isValid()) throw std::runtime_error("cannot create a temporary folder");
  dir_ = std::move(fresh);
}

QByteArray readBytes(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

void writeBytes(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
    throw std::runtime_error("cannot write " + path.toStdString());
  f.write(bytes);
}

}  // namespace testutil
