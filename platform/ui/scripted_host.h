#pragma once
// A Host for tests: answers message and input boxes from queues, runs a scripted handler for each
// modal show, and records every call. A box that finds its queue empty is answered with its first
// button (the default text for an input box) and marked unexpected, so a test sees it.

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <map>
#include <vector>

#include "platform/ui/host.h"

namespace ui {

class ScriptedHost : public Host {
 public:
  struct Call {
    enum Type { MsgBox, InputBox } type = MsgBox;
    QString prompt;
    int style = 0;  // MsgBox only
    QString title;
    QString defaultText;      // InputBox only
    int answer = 0;           // MsgBox: the code returned
    QString text;             // InputBox: the text returned
    bool unexpected = false;  // answered with no scripted answer left
  };

  // Scripted answers, used in order.
  void QueueAnswer(int code) { answers_.push_back(code); }
  void QueueAnswers(std::initializer_list<int> codes) {
    for (int c : codes) answers_.push_back(c);
  }
  // An input box answer; "" stands for Cancel.
  void QueueInput(const QString& text) { inputs_.push_back(text); }

  // The handler run for every modal show of a form with that Name (ignoring case); the
  // fallback handler runs for the others. The handler acts as the operator (clicks, keys...).
  // When it leaves the form visible, the show still returns, and the show is marked
  // left open.
  void OnModal(const QString& formName, std::function<void(Form&)> handler);
  void OnAnyModal(std::function<void(Form&)> handler) { fallback_ = std::move(handler); }

  // Every box asked, in order.
  const std::vector<Call>& Calls() const { return calls_; }
  std::vector<Call> MsgBoxes() const;
  // The prompts of the calls, in order.
  QStringList Prompts() const;
  // The calls answered with no scripted answer left. Empty in a test that scripted everything.
  std::vector<Call> Unexpected() const;
  int PendingAnswers() const { return static_cast<int>(answers_.size() + inputs_.size()); }
  void ClearCalls() { calls_.clear(); }

  // Names of forms shown modally and modelessly, in order.
  const QStringList& ModalShows() const { return modalShows_; }
  const QStringList& Shows() const { return shows_; }
  // Names of forms whose modal show returned while they were still visible (no handler hid
  // them); the host hides them.
  const QStringList& LeftOpen() const { return leftOpen_; }
  // The controls asked to take the focus, in order.
  const std::vector<Control*>& FocusRequests() const { return focus_; }
  int DoEventsCount() const { return doEvents_; }

  // Screen size in twips (1024 x 768 pixels at 15 twips each by default).
  int screenWidth = 15360;
  int screenHeight = 11520;
  // Fixed metrics: twips per character (scaled by the font size over 8.25) and per line.
  int charWidth = 90;
  int lineHeight = 195;

  void ShowModal(Form& form) override;
  void Show(Form& form) override;
  void Hide(Form& form) override;
  int MsgBox(const QString& prompt, int style, const QString& title) override;
  QString InputBox(const QString& prompt, const QString& title,
                   const QString& defaultText) override;
  void DoEvents() override {
    ++doEvents_;
    if (onDoEvents) onDoEvents();
  }
  int ScreenWidth() const override { return screenWidth; }
  int ScreenHeight() const override { return screenHeight; }
  int TextWidth(const QString& text, const Font& font) const override;
  int TextHeight(const QString& text, const Font& font) const override;
  void SetFocus(Control& control) override { focus_.push_back(&control); }

  // Run by DoEvents, when set.
  std::function<void()> onDoEvents;

 private:
  std::deque<int> answers_;
  std::deque<QString> inputs_;
  std::vector<Call> calls_;
  std::map<QString, std::function<void(Form&)>> handlers_;  // by lower-case name
  std::function<void(Form&)> fallback_;
  QStringList modalShows_, shows_, leftOpen_;
  std::vector<Control*> focus_;
  int doEvents_ = 0;
};

}  // namespace ui
