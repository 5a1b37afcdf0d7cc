#pragma once
// The export requests of one pane while an export of all panes runs: the
// request id of every query it sent for the export, with the account it
// asked about. An answer whose request id is here goes to the export. GBK
// account ids. User-interface thread.
#include <map>
#include <string>

class ExportRequestMap {
 public:
  // Forgets the requests of an earlier export.
  void Clear() { m_requests.clear(); }
  void Add(int requestId, const std::string& accountId) { m_requests[requestId] = accountId; }
  // The account of the request, or null when it is not an export request.
  const std::string* Find(int requestId) const {
    const auto found = m_requests.find(requestId);
    return found != m_requests.end() ? &found->second : nullptr;
  }
  // True when it was one; the pane's part is done once none is left.
  bool Remove(int requestId) { return m_requests.erase(requestId) != 0; }
  bool IsEmpty() const { return m_requests.empty(); }
  size_t GetCount() const { return m_requests.size(); }

 private:
  std::map<int, std::string> m_requests;
};
