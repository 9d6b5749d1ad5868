// The VM's start on a side thread.
#include "host/JavaStart.h"

#include "java/JavaRuntime.h"

namespace eng::host {

JavaStart::JavaStart(std::string dataDir)
    : m_thread([dataDir = std::move(dataDir)] {
          java::VMDesc desc;
          desc.dataDir = dataDir;
          // A phone-sized VM: the Java part only schedules reminders, so a small heap, small thread stacks,
          // the interpreter only (no compiler threads, nothing compiled to keep); and no attach socket
          // through which other local processes could drive it. The collector is the runtime's serial one.
          desc.options = {"-Xms2m",
                          "-Xmx16m",
                          "-Xint",
                          "-Xss256k",
                          "-XX:ReservedCodeCacheSize=4m",
                          "-XX:MaxMetaspaceSize=16m",
                          "-XX:CompressedClassSpaceSize=8m",
                          "-XX:TieredStopAtLevel=1",
                          "-XX:+DisableAttachMechanism"};
          if (JavaVM* vm = java::startVM(desc)) vm->DetachCurrentThread();
      }) {}

JavaStart::~JavaStart() {
    wait();
}

void JavaStart::wait() {
    if (m_thread.joinable()) m_thread.join();
}

}  // namespace eng::host
