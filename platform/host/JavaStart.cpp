// The VM's start on a side thread.
#include "JavaStart.h"

#include "java/JavaRuntime.h"

namespace eng::host {

JavaStart::JavaStart(std::string dataDir)
    : m_thread([dataDir = std::move(dataDir)] {
          java::VMDesc desc;
          desc.dataDir = dataDir;
          // A phone-sized VM: the Java part only schedules reminders.
          desc.options = {"-Xms4m", "-Xss512k", "-XX:ReservedCodeCacheSize=16m", "-XX:MaxMetaspaceSize=32m"};
          if (JavaVM* vm = java::startVM(desc)) vm->DetachCurrentThread();
      }) {}

JavaStart::~JavaStart() { wait(); }

void JavaStart::wait() {
    if (m_thread.joinable()) m_thread.join();
}

}  // namespace eng::host
