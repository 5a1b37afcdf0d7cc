/*
 * Carries a pane arrangement between memory and one section of an INI file. Saving packs panes and
 * frame state into one blob, then stores it as Base64 beside a SHA-256 checksum of the raw bytes.
 * Loading checks format name, version, checksum and structure in turn, and replaces the members
 * only after all of them pass, so a failed load keeps the previous arrangement.
 */
#include "CKelvoDockingPaneLayout.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QFile>
#include <QIODevice>
#include <QSettings>

#include "GbkText.h"

namespace {
const char* const kFormat = "KelvoDockingLayout";
// Loading accepts exactly this number, so raise it whenever the fields or their order in
// Serialize() change; Deserialize() must read them in the same order.
constexpr int kVersion = 1;

// The panes and the frame state in one blob, so that one checksum covers
// everything a damaged file could have lost.
QByteArray Serialize(const std::vector<CKelvoDockingPaneLayout::PaneState>& panes, const QByteArray& frame) {
  QByteArray bytes;
  QDataStream out(&bytes, QIODevice::WriteOnly);
  // Fixed on both sides so that the encoding of strings and rectangles does not change with the Qt
  // release in use.
  out.setVersion(QDataStream::Qt_6_0);
  out << qint32(panes.size());
  for (const auto& pane : panes)
    out << qint32(pane.id) << pane.title << qint32(pane.options) << pane.closed << pane.floating << pane.floatingRect;
  out << frame;
  return bytes;
}

bool Deserialize(const QByteArray& bytes, std::vector<CKelvoDockingPaneLayout::PaneState>& panes, QByteArray& frame) {
  QDataStream in(bytes);
  in.setVersion(QDataStream::Qt_6_0);
  qint32 count = 0;
  in >> count;
  // Rejects an absurd count before the loop starts; 0 panes is valid.
  if (in.status() != QDataStream::Ok || count < 0 || count > 1000) return false;
  panes.clear();
  for (qint32 i = 0; i < count; ++i) {
    CKelvoDockingPaneLayout::PaneState pane;
    qint32 id = 0, options = 0;
    in >> id >> pane.title >> options >> pane.closed >> pane.floating >> pane.floatingRect;
    pane.id = id;
    pane.options = options;
    if (in.status() != QDataStream::Ok) return false;
    panes.push_back(pane);
  }
  in >> frame;
  // Bytes left over mean that the blob does not match this field order, so it is refused.
  return in.status() == QDataStream::Ok && in.atEnd();
}
}  // namespace

// The pointer leads into m_panes and is valid only until the list is next changed or loaded. Null
// when no pane has the id.
const CKelvoDockingPaneLayout::PaneState* CKelvoDockingPaneLayout::FindPane(int id) const {
  for (const PaneState& pane : m_panes) {
    if (pane.id == id) return &pane;
  }
  return nullptr;
}

bool CKelvoDockingPaneLayout::LoadFromFile(const char* path, const char* section) {
  const QString file = FromGbkPath(path);
  if (file.isEmpty() || !QFile::exists(file)) return false;
  QSettings settings(file, QSettings::IniFormat);
  settings.allKeys();  // the file is read on first use
  if (settings.status() != QSettings::NoError) return false;
  settings.beginGroup(FromGbk(section));
  if (settings.value("Format").toString() != kFormat || settings.value("Version").toInt() != kVersion) return false;
  // A character that is not Base64 makes the result empty, which the isEmpty() test below turns
  // into a failed load.
  const QByteArray blob = QByteArray::fromBase64(settings.value("Layout").toByteArray(), QByteArray::AbortOnBase64DecodingErrors);
  const QByteArray checksum = settings.value("Checksum").toByteArray();
  if (blob.isEmpty() || QCryptographicHash::hash(blob, QCryptographicHash::Sha256).toHex() != checksum) return false;
  std::vector<PaneState> panes;
  QByteArray frame;
  if (!Deserialize(blob, panes, frame)) return false;
  m_panes = std::move(panes);
  m_frameState = std::move(frame);
  return true;
}

bool CKelvoDockingPaneLayout::SaveToFile(const char* path, const char* section) const {
  const QString file = FromGbkPath(path);
  if (file.isEmpty()) return false;
  {
    // A file that is not ours (damaged, or another program's format) is
    // replaced: QSettings would not write over it.
    QSettings probe(file, QSettings::IniFormat);
    probe.allKeys();  // the file is read on first use
    // Only a format error removes the file; one that cannot be accessed is left alone.
    if (probe.status() == QSettings::FormatError) QFile::remove(file);
  }
  QSettings settings(file, QSettings::IniFormat);
  const QString group = FromGbk(section);
  settings.remove(group);  // the section is replaced whole; other sections stay
  settings.beginGroup(group);
  const QByteArray blob = Serialize(m_panes, m_frameState);
  settings.setValue("Format", kFormat);
  settings.setValue("Version", kVersion);
  // Stored as a string because QSettings would wrap a QByteArray in its own @ByteArray(...)
  // notation.
  settings.setValue("Layout", QString::fromLatin1(blob.toBase64()));
  settings.setValue("Checksum", QString::fromLatin1(QCryptographicHash::hash(blob, QCryptographicHash::Sha256).toHex()));
  settings.endGroup();
  // Writes now rather than at destruction, so that status() can report a failed write.
  settings.sync();
  return settings.status() == QSettings::NoError;
}
