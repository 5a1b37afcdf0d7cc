#pragma once
// The questions and notices the windows put to the user. Texts are GBK; the
// answers are the button numbers the windows test.
#include <string>
#include <vector>

class KelvoPrompt {
 public:
  static constexpr int kOk = 1;
  static constexpr int kCancel = 2;
  static constexpr int kYes = 6;
  static constexpr int kNo = 7;

  virtual ~KelvoPrompt() = default;
  // Yes and No buttons, the question icon: kYes or kNo.
  virtual int Question(const char* text, const char* caption) = 0;
  // The same with No as the default button, for what cannot be undone. A
  // prompt that has no such form of its own asks the plain question.
  virtual int QuestionDefaultNo(const char* text, const char* caption) { return Question(text, caption); }
  virtual int Information(const char* text, const char* caption) = 0;
  virtual int Warning(const char* text, const char* caption) = 0;
  // An OK box with the error icon; a prompt without one warns instead.
  virtual int Error(const char* text, const char* caption) { return Warning(text, caption); }
  // OK and Cancel buttons, the warning icon: kOk or kCancel. A prompt that
  // has none of its own asks a yes-or-no question instead.
  virtual int OkCancel(const char* text, const char* caption) {
    return Question(text, caption) == kYes ? kOk : kCancel;
  }
};

// Answers from a script, in order (kYes when the script is used up), and
// keeps what was asked: the prompt of the tests.
class ScriptedPrompt : public KelvoPrompt {
 public:
  enum Kind { kQuestion, kInformation, kWarning, kOkCancel, kQuestionDefaultNo, kError };
  struct Asked {
    Kind kind;
    std::string text;
    std::string caption;
  };

  void AddAnswer(int answer) { m_answers.push_back(answer); }
  int Question(const char* text, const char* caption) override { return Record(kQuestion, text, caption, kYes); }
  int QuestionDefaultNo(const char* text, const char* caption) override {
    return Record(kQuestionDefaultNo, text, caption, kYes);
  }
  int Information(const char* text, const char* caption) override { return Record(kInformation, text, caption, kOk); }
  int Warning(const char* text, const char* caption) override { return Record(kWarning, text, caption, kOk); }
  int OkCancel(const char* text, const char* caption) override { return Record(kOkCancel, text, caption, kOk); }
  int Error(const char* text, const char* caption) override { return Record(kError, text, caption, kOk); }
  const std::vector<Asked>& GetAsked() const { return m_asked; }

 private:
  int Record(Kind kind, const char* text, const char* caption, int fallback) {
    m_asked.push_back({kind, text != nullptr ? text : "", caption != nullptr ? caption : ""});
    if (m_next < m_answers.size()) return m_answers[m_next++];
    return fallback;
  }
  std::vector<int> m_answers;
  size_t m_next = 0;
  std::vector<Asked> m_asked;
};
