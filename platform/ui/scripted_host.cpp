/*
 * Stands in for the host in tests. Message boxes and input boxes take their answers from two
 * separate FIFO queues, and every box asked is appended to calls_, which the query methods filter.
 * When a queue is empty the box still answers, with the style's first button or with the default
 * text, and the call is flagged unexpected. Modal shows run a handler chosen by form name, and
 * text metrics come from fixed sizes per character and per line.
 */
#include "platform/ui/scripted_host.h"

#include <QDebug>
#include <cmath>

#include "platform/ui/form.h"

namespace ui {

void ScriptedHost::OnModal(const QString& formName, std::function<void(Form&)> handler) {
  // Keys are lower-cased so that ShowModal matches a name in any case. A second handler for the
  // same name replaces the first.
  handlers_[formName.toLower()] = std::move(handler);
}

std::vector<ScriptedHost::Call> ScriptedHost::MsgBoxes() const {
  std::vector<Call> v;
  for (const Call& c : calls_) {
    if (c.type == Call::MsgBox) v.push_back(c);
  }
  return v;
}

QStringList ScriptedHost::Prompts() const {
  QStringList v;
  // Both MsgBox and InputBox calls add their prompt.
  for (const Call& c : calls_) v << c.prompt;
  return v;
}

std::vector<ScriptedHost::Call> ScriptedHost::Unexpected() const {
  std::vector<Call> v;
  for (const Call& c : calls_) {
    if (c.unexpected) v.push_back(c);
  }
  return v;
}

void ScriptedHost::ShowModal(Form& form) {
  // The name is recorded before the handler runs, so a modal show opened from inside a handler is
  // listed after the show that opened it.
  modalShows_ << form.Name();
  auto it = handlers_.find(form.Name().toLower());
  // If there is neither a named handler nor a fallback, handler is empty and nothing acts on the
  // form.
  const auto& handler = it != handlers_.end() ? it->second : fallback_;
  if (handler) handler(form);
  // A real modal show would wait; here nobody is left to close the form.
  if (form.Visible()) {
    leftOpen_ << form.Name();
    qWarning().noquote() << "ScriptedHost: modal form" << form.Name() << "left open";
    form.Hide();
  }
}

void ScriptedHost::Show(Form& form) {
  shows_ << form.Name();
}

void ScriptedHost::Hide(Form&) {}

int ScriptedHost::MsgBox(const QString& prompt, int style, const QString& title) {
  Call c;
  c.type = Call::MsgBox;
  c.prompt = prompt;
  c.style = style;
  c.title = title;
  if (!answers_.empty()) {
    c.answer = answers_.front();
    answers_.pop_front();
  } else {
    c.answer = ButtonsOf(style).front();
    c.unexpected = true;
    qWarning().noquote() << "ScriptedHost: unscripted MsgBox" << title << ":" << prompt;
  }
  calls_.push_back(c);
  return c.answer;
}

QString ScriptedHost::InputBox(const QString& prompt, const QString& title,
                               const QString& defaultText) {
  Call c;
  c.type = Call::InputBox;
  c.prompt = prompt;
  c.title = title;
  c.defaultText = defaultText;
  if (!inputs_.empty()) {
    c.text = inputs_.front();
    inputs_.pop_front();
  } else {
    c.text = defaultText;
    c.unexpected = true;
    qWarning().noquote() << "ScriptedHost: unscripted InputBox" << title << ":" << prompt;
  }
  calls_.push_back(c);
  return c.text;
}

int ScriptedHost::TextWidth(const QString& text, const Font& font) const {
  // Example: a bold Size 12 font gives 12 / 8.25 * 1.1 = 1.6, so "Hello" measures lround(5 * 90 *
  // 1.6) = 720 twips. A Size of 0 or less scales by 1.
  double scale = font.Size > 0 ? font.Size / 8.25 : 1.0;
  if (font.Bold) scale *= 1.1;
  int longest = 0;
  // Only the longest line counts, and the trailing carriage return of a CRLF line is dropped
  // before measuring.
  for (const QString& line : text.split(u'\n')) {
    QString l = line;
    if (l.endsWith(u'\r')) l.chop(1);
    longest = std::max(longest, static_cast<int>(l.size()));
  }
  return static_cast<int>(std::lround(longest * charWidth * scale));
}

int ScriptedHost::TextHeight(const QString& text, const Font& font) const {
  double scale = font.Size > 0 ? font.Size / 8.25 : 1.0;
  // An empty string counts as one line, and a trailing newline adds a line. Bold does not change
  // the height.
  int lines = static_cast<int>(text.count(u'\n')) + 1;
  return static_cast<int>(std::lround(lines * lineHeight * scale));
}

}  // namespace ui
