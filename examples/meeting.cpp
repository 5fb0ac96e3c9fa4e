// Two people and a room find a free hour, and one invites the other to a weekly meeting there, which the other accepts.
//
// Each part runs in a process of its own. Started without arguments, the program runs the server and then itself: once
// as the organiser, who is the Unix user, and once as Ben, who answers the invitation.

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include <zul/zul.h>

namespace {

const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");

std::string Clock(const CZulDateTime& time) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d:%02d", time.GetHour(), time.GetMinute());
  return text;
}

std::string Day(const CZulDateTime& day) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", day.GetYear(), day.GetMonth(), day.GetDayOfMonth());
  return text;
}

CZulDateTime NextMonday(int hour) {
  CZulDateTime day = CZulDateTime().GetDate();
  do day.IncDays();
  while (day.GetDayOfWeek() != zul::Monday);
  day.SetTime(hour, 0, 0);
  return day;
}

int Organise() {
  CZulAPI::Start();
  CZulSession::LoginWin32();
  const CZulServer& here = CZulServer::LocalServer;

  // Ben works 9 to 12 and 1 to 5 on Mondays, and the room is taken at 9.
  const CZulUser ben = CZulUser::MakeUser(here, "Ben Okafor", /*orExisting=*/false);
  ben.SetPassword(std::getenv("BEN_PASSWORD"));
  const CZulContact benContact = ben.GetHomeContact();
  benContact.SetWorkdayBlockedRanges(zul::Monday, {{NextMonday(9), NextMonday(12)}, {NextMonday(13), NextMonday(17)}},
                                     /*blocked=*/false);
  CZulConferenceRoom room(here, CZulACL::NoACL);
  room.SetName("Orchard");
  const CZulEvent cleaning(CZulEvent::Appointment, here, CZulACL::NoACL);
  cleaning.SetTitle("Clean the room");
  cleaning.SetDateTime({NextMonday(9), NextMonday(10)});
  room.BlockTime(cleaning);

  // An hour on Monday, on the half hour, when both are free.
  const CZulDateTimeSpan hour(0, 0, 0, 0, 1, 0, 0);  // years, months, weeks, days, hours, minutes, seconds
  const CZulDateTimeSpan halfHour(0, 0, 0, 0, 0, 30, 0);
  CZulGroupScheduler scheduler({NextMonday(8), NextMonday(18)}, hour, halfHour);
  scheduler.Invite(benContact, /*required=*/true);
  scheduler.Invite(room, /*required=*/true);
  // The meeting is not made yet, so every block counts.
  const CZulList<CZulDateTime> times = scheduler.FindTimes(CZulEvent(CZulObject::NoObject));
  std::printf("Free on Monday at:");
  for (const CZulDateTime& time : times) std::printf(" %s", Clock(time).c_str());
  std::printf("\n");
  if (times.empty()) return 1;

  const CZulEvent review(CZulEvent::Meeting, here, CZulACL::NoACL);
  review.SetTitle("Review the plan");
  review.SetDateTime({times[0], hour});
  review.Book(room, /*required=*/true, CZulInvitation::Invite, /*repeat=*/false);
  review.Book(benContact, /*required=*/true, CZulInvitation::Invite, /*repeat=*/true);
  std::printf("Invited Ben to \"%s\" at %s in %s.\n", review.GetTitle().ToUtf8().c_str(), Clock(times[0]).c_str(),
              room.GetName().ToUtf8().c_str());

  // The review becomes a weekly meeting of four, and each new one takes the room's and Ben's time like the first.
  const CZulSimpleEventRepeatSpec weekly(review, 4);
  weekly.RepeatWeekly();
  review.SetRepeat(weekly, /*async=*/false);
  int booked = 0;
  for (const CZulEvent& event : weekly.GetEvents()) booked += room.IsBlocking(event) && benContact.IsBlocking(event);
  std::printf("It repeats weekly: %d Mondays, %d of them booked for Ben and %s.\n", weekly.GetEventCount(), booked,
              room.GetName().ToUtf8().c_str());

  // Next week, from Monday's midnight to the next, by a query.
  const std::string week = "events [start(_Time_Range) >= {d '" + Day(NextMonday(0)) + "'}, start(_Time_Range) < {d '" +
                           Day(NextMonday(0).IncDays(7)) + "'}, order by (_Time_Range)]";
  const char* separator = "Next week:";
  for (const CZulObject& found : CZulQuery(week, here).Execute()) {
    const CZulEvent event(found);
    std::printf("%s %s %s", separator, Clock(event.GetDateTime().GetStart()).c_str(),
                event.GetTitle().ToUtf8().c_str());
    separator = ",";
  }
  std::printf(".\n");
  CZulAPI::Stop();
  return 0;
}

int Answer() {
  CZulAPI::Start();
  const CZulUser ben = CZulSession::Login("Ben Okafor", std::getenv("BEN_PASSWORD"));
  const CZulContact benContact = ben.GetHomeContact();
  const CZulInvitation invitation(benContact.GetInvitations()[0]);
  std::printf("Ben has an invitation to \"%s\" at %s, and accepts.\n", invitation.GetTitle().ToUtf8().c_str(),
              Clock(invitation.GetDateTime().GetStart()).c_str());
  const CZulEvent review = invitation.GetEvent();
  invitation.RSVP(/*yes=*/true, /*remove=*/true);
  // The invitation covers the series, so the one answer stands for every review.
  bool accepted = benContact.GetInvitations().empty();
  for (const CZulEvent& event : review.GetRepeat().GetEvents()) {
    accepted =
        accepted && event.GetAttending(benContact) == CZulYesNo::Yes && !benContact.IsFreeTime(event.GetDateTime());
  }
  std::printf(accepted ? "Ben's hours are booked.\n" : "Ben's answer went astray.\n");
  CZulAPI::Stop();
  return accepted ? 0 : 1;
}

bool Run(const std::string& part) {
  const pid_t pid = fork();
  if (pid == 0) {
    execl(self.c_str(), self.c_str(), part.c_str(), nullptr);
    _exit(127);
  }
  int status = 0;
  return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

/// Clients wait for the server that this program runs, rather than start one of their own.
int Configure() {
  CZulRegistry::Set(CZulRegistry::RunAsService, true);
  return 0;
}

int Demonstrate() {
  if (!Run("configure")) return 1;
  setenv("BEN_PASSWORD", std::to_string(std::random_device()()).c_str(), /*overwrite=*/1);
  const pid_t server = fork();
  if (server == 0) {
    const std::string program = (self.parent_path() / "zulserver").string();
    execl(program.c_str(), program.c_str(), nullptr);
    _exit(127);
  }
  const bool told = Run("organise") && Run("answer");
  kill(server, SIGTERM);
  waitpid(server, nullptr, 0);
  return told ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const std::string part = argc > 1 ? argv[1] : "";
    if (part.empty()) return Demonstrate();
    if (part == "configure") return Configure();
    if (part == "organise") return Organise();
    if (part == "answer") return Answer();
    std::fprintf(stderr, "usage: %s\n", argv[0]);
    return 2;
  } catch (const CZulException& exception) {
    exception.ShowMessage();
    return 1;
  }
}
