#pragma once
// A cell of the thresholds page's product grid. The ratio cell takes digits
// and one point, shorter than 8 characters; once a bad character was refused
// during an edit the cell keeps its old text when that edit ends, until the
// next click re-arms it. Every end of an edit posts UM_FindAccount to the
// grid's parent window.
#include "CKelvoReportRecordItem.h"
#include "WndHandle.h"

class KelvoPrompt;

class CRatioRecordItem : public CKelvoReportRecordItem {
 public:
  static constexpr const char kRatioCaption[] = "逐笔浮盈占比(%)";
  static constexpr size_t kTextLimit = 8;  // a text this long is refused

  // prompt borrowed; parent is the window the end of an edit is posted to.
  CRatioRecordItem(const char* caption, KelvoPrompt* prompt, WndHandle parent);

  bool IsAccepting() const { return m_bAccept; }

  void OnLButtonDown(KELVO_REPORTRECORDITEM_CLICKARGS* args) override;
  void OnCancelEdit(CKelvoReportControl* control, bool apply) override;
  bool OnEditChanging(KELVO_REPORTRECORDITEM_ARGS* args, std::string& newText) override;
  void OnEditChanged(KELVO_REPORTRECORDITEM_ARGS* args, const char* text) override;

 private:
  KelvoPrompt* m_pPrompt;
  WndHandle m_hParent;
  bool m_bAccept = true;
};
