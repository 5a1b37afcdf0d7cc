#pragma once
// A saved arrangement of the docking panes: which panes exist with their
// titles, options, closed and floating state, and the frame's dock
// arrangement (positions, sizes, tab groups, floating frames). Written to and
// read from one section of a style file; a file that is missing, damaged or
// in another program's format does not load, and the caller builds the
// default arrangement instead.
#include <QByteArray>
#include <QRect>
#include <QString>
#include <vector>

class CKelvoDockingPaneLayout {
 public:
  struct PaneState {
    int id = 0;
    QString title;
    int options = 0;
    bool closed = false;
    bool floating = false;
    QRect floatingRect;
  };

  // path and section are GBK. True when the section was read whole.
  bool LoadFromFile(const char* path, const char* section);
  bool SaveToFile(const char* path, const char* section) const;

  const std::vector<PaneState>& GetPanes() const { return m_panes; }
  const QByteArray& GetFrameState() const { return m_frameState; }
  const PaneState* FindPane(int id) const;

 private:
  friend class CKelvoDockingPaneManager;
  std::vector<PaneState> m_panes;
  QByteArray m_frameState;  // QMainWindow::saveState
};
