#pragma once
// The calling thread reaches files as a user without root's powers while the
// object lives, so that permission bits hold for a test also when the tests
// run as root (whose checks pass every bit). Files the test reads this way
// must lie in folders that let others in.
#include <sys/fsuid.h>
#include <sys/types.h>

class UnprivilegedFileAccess
{
public:
    // Changing away from user 0 drops the thread's power to pass the bits;
    // a user who is not root never had it and changes nothing.
    UnprivilegedFileAccess() : m_old(::setfsuid(Nobody)) {}
    ~UnprivilegedFileAccess() { ::setfsuid(uid_t(m_old)); }
    UnprivilegedFileAccess(const UnprivilegedFileAccess &) = delete;
    UnprivilegedFileAccess &operator=(const UnprivilegedFileAccess &) = delete;

private:
    static constexpr uid_t Nobody = 65534;
    int m_old;
};
