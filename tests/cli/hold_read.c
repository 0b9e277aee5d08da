/* Preloaded into velmora-cli by a test: the first read of the file named by
 * VELMORA_TEST_HOLD made while the folder VELMORA_TEST_HOLD_WHEN holds a
 * temporary output (a name ending in ".part": the copy is under way) waits
 * until the test lets it go. It makes the file "<name>.held" and waits for
 * "<name>.go", so the test can change the input in the middle of its copy,
 * on any machine, at any speed. */
#define _GNU_SOURCE
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static int held_once;

static int names_held_file(int fd, const char* held) {
    char link[64], path[PATH_MAX];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, path, sizeof path - 1);
    if (n <= 0) return 0;
    path[n] = '\0';
    return strcmp(path, held) == 0;
}

static int copy_under_way(const char* folder) {
    DIR* dir = folder ? opendir(folder) : NULL;
    if (!dir) return 0;
    int found = 0;
    const struct dirent* entry;
    while (!found && (entry = readdir(dir)) != NULL) {
        const size_t length = strlen(entry->d_name);
        found = length > 5 && strcmp(entry->d_name + length - 5, ".part") == 0;
    }
    closedir(dir);
    return found;
}

ssize_t read(int fd, void* buffer, size_t count) {
    static ssize_t (*real_read)(int, void*, size_t);
    if (!real_read) real_read = (ssize_t(*)(int, void*, size_t))dlsym(RTLD_NEXT, "read");
    const char* held = getenv("VELMORA_TEST_HOLD");
    if (held && !__atomic_load_n(&held_once, __ATOMIC_ACQUIRE) && names_held_file(fd, held) &&
        copy_under_way(getenv("VELMORA_TEST_HOLD_WHEN")) &&
        !__atomic_exchange_n(&held_once, 1, __ATOMIC_ACQ_REL)) {
        char mark[PATH_MAX + 8];
        snprintf(mark, sizeof mark, "%s.held", held);
        close(open(mark, O_WRONLY | O_CREAT, 0644));
        snprintf(mark, sizeof mark, "%s.go", held);
        struct stat info;
        while (stat(mark, &info) != 0) usleep(1000);
    }
    return real_read(fd, buffer, count);
}
