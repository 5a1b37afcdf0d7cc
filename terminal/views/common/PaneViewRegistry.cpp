/*
 * Builds a pane's view and widget maker through its registered factory, falling back to a
 * placeholder without a widget maker.
 */
#include "PaneViewRegistry.h"

#include "PlaceholderView.h"

PaneViewParts PaneViewRegistry::Make(int paneId, MainFrameServices& frame) const {
  const auto found = m_factories.find(paneId);
  if (found != m_factories.end() && found->second) {
    PaneViewParts parts = found->second(frame, paneId);
    // A factory that returns no view counts as none.
    if (parts.view) return parts;
  }
  PaneViewParts parts;
  parts.view = std::make_unique<PlaceholderView>(paneId, frame);
  return parts;
}
