/*
 * Puts the library's dialogs to the person as lines on a terminal. The login and new-user prompts
 * write the answers into the dialog object and return kOK or kCancel, while a message box returns
 * whether to retry. An error takes the way through ShowMessage instead of writing here. Only the
 * login's terminal is opened with the shared interruption, which CancelLogin raises and
 * ResumeLogin clears; the other prompts are opened without it.
 */
#include "desktop/TerminalPresenter.h"

#include <cctype>
#include <initializer_list>

#include <zul/desktop/CZulDialog.h>
#include <zul/desktop/CZulExceptionDlg.h>
#include <zul/desktop/CZulNewUserDlg.h>
#include <zul/desktop/CZulServerLogin.h>

#include "foundation/Messages.h"
#include "platform/Terminal.h"

namespace zul {
namespace {

/// Raised from CZulAPI::Stop to the next Start.
Interruption& LoginInterruption() {
  // One object for the whole process, created on first use, so that CancelLogin on one thread
  // reaches a login that reads on another.
  static Interruption interruption;
  return interruption;
}

std::string Joined(const std::vector<std::string>& names) {
  std::string joined;
  for (const std::string& name : names) joined.append(joined.empty() ? "" : ", ").append(name);
  return joined;
}

std::string Concatenated(std::initializer_list<std::string_view> parts) {
  std::string text;
  for (const std::string_view part : parts) text.append(part);
  return text;
}

/// Texts of the library end their lines with "\r\n", which a terminal does by itself.
std::string Lines(std::string_view text) {
  std::string lines(text);
  std::erase(lines, '\r');
  // The closing line break lets whatever is written next start on its own line. "a\r\nb" becomes
  // "a\nb\n", while an empty text stays empty and adds no blank line.
  if (!lines.empty() && !lines.ends_with('\n')) lines += '\n';
  return lines;
}

/// A line with a proposal: an empty answer takes it.
std::optional<std::string> Ask(const Terminal& terminal, std::string_view question, const std::string& proposal) {
  terminal.Write(Concatenated({question, " [", proposal, "] "}));
  std::optional<std::string> answer = terminal.ReadLine();
  // An empty optional is end of file and passes through as it is; just an empty line stands for
  // the proposal.
  if (answer && answer->empty()) return proposal;
  return answer;
}

/// Nothing for end of file; otherwise whether the answer begins with `yes`, or else the proposal.
std::optional<bool> AskChoice(const Terminal& terminal, std::string_view question, char yes, char no, bool proposal) {
  // The zero is needed because the array is converted to a string_view, which looks for the end of
  // the text.
  const char shown[] = {proposal ? yes : no, '\0'};
  terminal.Write(Concatenated({question, " [", shown, "] "}));
  const std::optional<std::string> answer = terminal.ReadLine();
  if (!answer) return std::nullopt;
  if (answer->empty()) return proposal;
  // tolower is undefined for negative values, which a plain char may have for letters outside
  // ASCII. Only the answer is lowered, so `yes` and `no` must be given in lower case.
  const char first = static_cast<char>(std::tolower(static_cast<unsigned char>(answer->front())));
  // Just the first letter counts, and an unknown one takes the proposal: with y, n and a proposal
  // of true, "No" gives false and "maybe" gives true.
  return first == yes ? true : first == no ? false : proposal;
}

/// What the login dialog asks, in the order of its controls. False when the person cancels.
bool AskLogin(const Terminal& terminal, CZulLoginDialog& dialog) {
  terminal.Write(Concatenated({"\n", dialog.GetTitle(), "\n", dialog.GetPrompt(), " ", dialog.GetServerName(), "\n"}));
  if (!dialog.GetUserNames().empty()) terminal.Write(Concatenated({"Users: ", Joined(dialog.GetUserNames()), "\n"}));
  const std::optional<std::string> name = Ask(terminal, CZulLoginDialog::kUserLabel, dialog.GetUserName());
  if (!name) return false;
  dialog.SetUserName(*name);
  // Has no proposal, so an empty line is taken as an empty password.
  std::optional<std::string> password = terminal.ReadSecret(Concatenated({CZulLoginDialog::kPasswordLabel, " "}));
  if (!password) return false;
  dialog.SetPassword(std::move(*password));
  if (dialog.IsActAsEnabled()) {
    const std::optional<bool> actAs =
        AskChoice(terminal, Concatenated({CZulLoginDialog::kActAsCheckBox, "? (y/n)"}), 'y', 'n', dialog.GetActAs());
    if (!actAs) return false;
    dialog.SetActAs(*actAs);
  }
  // Reads the dialog again rather than the answer above, so the question also comes when acting as
  // another was set beforehand and its checkbox is disabled.
  if (dialog.GetActAs() && dialog.IsProxyEnabled()) {
    terminal.Write(Concatenated({"Users to act as: ", Joined(dialog.GetProxyNames()), "\n"}));
    const std::optional<std::string> proxy = Ask(terminal, CZulLoginDialog::kProxyLabel, dialog.GetProxyName());
    if (!proxy) return false;
    dialog.SetProxyName(*proxy);
  }
  return true;
}

}  // namespace

int TerminalPresenter::ShowLogin(CZulLoginDialog& dialog) {
  const std::optional<Terminal> terminal = Terminal::Open(&LoginInterruption());
  // AskLogin stores each answer at once, so a cancel at a later question leaves a password in the
  // dialog, which is cleared here. The names entered before stay.
  if (!terminal || !AskLogin(*terminal, dialog)) {
    dialog.ClearPassword();
    return CZulDialog::kCancel;
  }
  return CZulDialog::kOK;
}

int TerminalPresenter::ShowError(CZulErrorDialog& dialog) {
  ShowMessage({.title = dialog.GetTitle(), .text = dialog.GetMessage(), .details = dialog.GetDetails()});
  return CZulDialog::kOK;
}

int TerminalPresenter::ShowNewUser(CZulNewUserDialog& dialog) {
  const std::optional<Terminal> terminal = Terminal::Open();
  if (!terminal) return CZulDialog::kCancel;
  terminal->Write(Concatenated({"\n", dialog.GetTitle(), "\n", CZulNewUserDialog::kPrompt, "\n"}));
  // The dialog itself judges the name: the question repeats until OK is enabled, and is not asked
  // at all if it is enabled from the start.
  while (!dialog.IsOKEnabled()) {
    terminal->Write("Name: ");
    std::optional<std::string> name = terminal->ReadLine();
    if (!name) return CZulDialog::kCancel;
    dialog.SetName(std::move(*name));
  }
  return CZulDialog::kOK;
}

bool TerminalPresenter::ShowMessageBox(const CZulMessageBox& box) {
  const Message message{.title = box.title, .text = box.text, .details = box.details, .offerRetry = box.offerRetry};
  const std::optional<Terminal> terminal = Terminal::Open();
  if (!terminal) return WriteToStandardError(message);
  terminal->Write(Concatenated({"\n", Lines(box.title), "\n", Lines(box.text)}));
  // End of file counts as Cancel, and so does an empty line, as the proposal is false.
  if (box.offerRetry) return AskChoice(*terminal, "Retry or Cancel? (r/c)", 'r', 'c', false).value_or(false);
  // Empty means end of file, false that OK was chosen or there are no details, and true that the
  // details are wanted.
  const std::optional<bool> wantsDetails =
      box.details.empty() ? std::optional(false)
                          : AskChoice(*terminal, Concatenated({"OK or ", CZulErrorDialog::kDetailsButton, " (o/d)"}),
                                      'd', 'o', /*proposal=*/false);
  if (!wantsDetails) return false;
  if (*wantsDetails) terminal->Write(Concatenated({"\n", Lines(box.details)}));
  // Waits for Enter where nothing has confirmed the message yet: when no question was asked, or
  // once the details are written. After "o" the message is already confirmed.
  if (box.details.empty() || *wantsDetails) {
    terminal->Write("OK [Enter] ");
    terminal->ReadLine();
  }
  return false;
}

void TerminalPresenter::Beep() {
  if (const std::optional<Terminal> terminal = Terminal::Open()) terminal->Write("\a");
}

void TerminalPresenter::CancelLogin() { LoginInterruption().Raise(); }

void TerminalPresenter::ResumeLogin() { LoginInterruption().Clear(); }

}  // namespace zul
