// The Win32 window's tests, in one console program under Wine on an X display: GoogleTest on the
// window's thread. A watchdog ends the program when a test hangs (a modal window nobody answers, a
// run that never ends), and the last line says how many tests passed and failed.

#include <windows.h>

#include <commctrl.h>
#include <objbase.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

namespace {

constexpr auto kLimitePorTeste = std::chrono::seconds(90);

class Vigia : public testing::EmptyTestEventListener {
 public:
  Vigia() : fio_([this] { Vigiar(); }) {}
  ~Vigia() override {
    {
      std::lock_guard trava(mutex_);
      fim_ = true;
    }
    mudou_.notify_all();
    fio_.join();
  }

  void OnTestStart(const testing::TestInfo& teste) override {
    std::lock_guard trava(mutex_);
    teste_ = std::string(teste.test_suite_name()) + "." + teste.name();
    prazo_ = std::chrono::steady_clock::now() + kLimitePorTeste;
    mudou_.notify_all();
  }

  void OnTestEnd(const testing::TestInfo& teste) override {
    std::lock_guard trava(mutex_);
    (teste.result()->Failed() ? falharam_ : passaram_)++;
    teste_.clear();
  }

  void OnTestProgramEnd(const testing::UnitTest&) override {
    std::lock_guard trava(mutex_);
    std::printf("%d passed, %d failed\n", passaram_, falharam_);
    std::fflush(stdout);
  }

 private:
  void Vigiar() {
    std::unique_lock trava(mutex_);
    while (!fim_) {
      if (!teste_.empty() && std::chrono::steady_clock::now() >= prazo_) {
        std::printf("vigia: %s did not end within %lld s (a window left waiting?)\n%d passed, %d failed\n",
                    teste_.c_str(), static_cast<long long>(kLimitePorTeste.count()), passaram_, falharam_ + 1);
        std::fflush(stdout);
        TerminateProcess(GetCurrentProcess(), 3);
      }
      if (teste_.empty()) {
        mudou_.wait(trava);
      } else {
        mudou_.wait_until(trava, prazo_);
      }
    }
  }

  std::mutex mutex_;
  std::condition_variable mudou_;
  std::string teste_;
  std::chrono::steady_clock::time_point prazo_;
  int passaram_ = 0;
  int falharam_ = 0;
  bool fim_ = false;
  std::thread fio_;
};

}  // namespace

int main(int argc, char** argv) {
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  INITCOMMONCONTROLSEX controles{sizeof controles, ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS | ICC_LISTVIEW_CLASSES};
  InitCommonControlsEx(&controles);
  testing::InitGoogleTest(&argc, argv);
  auto* vigia = new Vigia;
  testing::TestEventListeners& ouvintes = testing::UnitTest::GetInstance()->listeners();
  ouvintes.Append(vigia);
  const int saida = RUN_ALL_TESTS();
  ouvintes.Release(vigia);
  delete vigia;
  return saida;
}
