#include "support/ThreadWithoutAccessOverride.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <thread>

std::string runWithoutAccessOverride(const std::function<void()> &body)
{
    std::string failure;
    std::thread([&] {
        __user_cap_header_struct header { _LINUX_CAPABILITY_VERSION_3, 0 };
        __user_cap_data_struct data[2] = {};
        if (::syscall(SYS_capget, &header, data) != 0) {
            failure = "cannot read the thread's capabilities";
            return;
        }
        constexpr unsigned Override = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);
        if ((data[0].effective & Override) == 0 && ::geteuid() != 0) {
            body(); // an ordinary user: mode 000 stops it already
            return;
        }
        data[0].effective &= ~Override;
        if (::syscall(SYS_capset, &header, data) != 0) {
            failure = "cannot drop the thread's capabilities";
            return;
        }
        body();
    }).join();
    return failure;
}
