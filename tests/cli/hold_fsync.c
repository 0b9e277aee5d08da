/* Preloaded into velmora-cli by a test, to watch and steer how outputs reach
 * the disk:
 *   VELMORA_TEST_FSYNC_LOG=<file>   appends "file" or "folder" for each fsync
 *   VELMORA_TEST_FSYNC_HOLD=<dir>   the first fsync of a file makes <dir>/held
 *                                   and waits until <dir>/go exists
 *   VELMORA_TEST_FSYNC_FAIL=<text>  an fsync of a file whose path holds <text>
 *                                   fails with EIO
 * so a test sees what the program does while a flush is under way, on any
 * machine, at any speed. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static int held_once;

static int path_of(int fd, char* path, size_t size) {
    char link[64];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, path, size - 1);
    if (n <= 0) return 0;
    path[n] = '\0';
    return 1;
}

static void log_call(const char* log, int folder) {
    const int out = open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (out < 0) return;
    const char* line = folder ? "folder\n" : "file\n";
    ssize_t ignored = write(out, line, strlen(line));
    (void)ignored;
    close(out);
}

static void hold(const char* dir) {
    char mark[PATH_MAX];
    snprintf(mark, sizeof mark, "%s/held", dir);
    close(open(mark, O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
    snprintf(mark, sizeof mark, "%s/go", dir);
    struct stat info;
    while (stat(mark, &info) != 0) usleep(1000);
}

int fsync(int fd) {
    static int (*real_fsync)(int);
    if (!real_fsync) real_fsync = (int (*)(int))dlsym(RTLD_NEXT, "fsync");
    struct stat info;
    const int folder = fstat(fd, &info) == 0 && S_ISDIR(info.st_mode);
    const char* log = getenv("VELMORA_TEST_FSYNC_LOG");
    if (log) log_call(log, folder);
    const char* fail = getenv("VELMORA_TEST_FSYNC_FAIL");
    char path[PATH_MAX];
    if (!folder && fail && path_of(fd, path, sizeof path) && strstr(path, fail)) {
        errno = EIO;
        return -1;
    }
    const char* held = getenv("VELMORA_TEST_FSYNC_HOLD");
    if (!folder && held && !__atomic_exchange_n(&held_once, 1, __ATOMIC_ACQ_REL)) hold(held);
    return real_fsync(fd);
}
