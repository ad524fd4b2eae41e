/* The reference of the scan benchmark: lists a tree with THREADS folders at
 * once (8 by default), getdents64 and one fstatat per entry, and does
 * nothing else but add up the blocks, so that its time is what this
 * machine's file system allows.
 *   bare_walk ROOT [THREADS]   (prints the bytes on disk) */
#define _GNU_SOURCE
#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

/* Worker threads share one linked stack of folders still to be listed. Each takes a folder, reads
   its entries, adds their blocks to a private sum and pushes the subfolders it meets, which any
   worker may then take. The walk ends when the stack is empty and no worker is still listing; only
   then do the workers merge their sums for main to print. */
enum { WORKERS = 8, MAX_WORKERS = 256, BUFFER = 1 << 16 };

struct folder {
    struct folder* next;
    char path[];
};

static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
static pthread_cond_t more = PTHREAD_COND_INITIALIZER;
static struct folder* queue;
/* Folders taken off the queue but not yet fully listed, guarded by lock; while it is above zero,
   more folders may still arrive. */
static int busy;
static uint64_t total_blocks;

static void push(const char* parent, const char* name) {
    /* Two extra bytes hold the slash and the terminator: "/a" and "b" need 2 + 1 + 2 = 5. */
    size_t n = strlen(parent) + strlen(name) + 2;
    struct folder* f = malloc(sizeof *f + n);
    snprintf(f->path, n, "%s/%s", parent, name);
    pthread_mutex_lock(&lock);
    f->next = queue;
    queue = f;
    pthread_cond_signal(&more);
    pthread_mutex_unlock(&lock);
}

static void list(const char* path, char* buffer, uint64_t* blocks) {
    int fd = open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return;
    for (;;) {
        long n = syscall(SYS_getdents64, fd, buffer, BUFFER);
        if (n <= 0)
            break;
        for (long at = 0; at < n;) {
            struct dirent64* d = (struct dirent64*)(buffer + at);
            /* Advance before the checks below, since their continue would otherwise revisit the
               same entry forever. */
            at += d->d_reclen;
            if (strcmp(d->d_name, ".") == 0 || strcmp(d->d_name, "..") == 0)
                continue;
            struct stat st;
            /* A symbolic link counts as itself and is never descended into, so links cannot cause
               a loop. */
            if (fstatat(fd, d->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            *blocks += (uint64_t)st.st_blocks;
            if (S_ISDIR(st.st_mode))
                push(path, d->d_name);
        }
    }
    close(fd);
}

static void* work(void* unused) {
    (void)unused;
    char* buffer = malloc(BUFFER);
    uint64_t blocks = 0;
    for (;;) {
        pthread_mutex_lock(&lock);
        while (queue == NULL && busy > 0)
            pthread_cond_wait(&more, &lock);
        if (queue == NULL) {
            pthread_cond_broadcast(&more);
            pthread_mutex_unlock(&lock);
            break;
        }
        struct folder* f = queue;
        queue = f->next;
        /* Raised under the same lock as the removal, or another worker could see an empty queue
           with nobody busy and quit early. */
        ++busy;
        pthread_mutex_unlock(&lock);
        list(f->path, buffer, &blocks);
        free(f);
        pthread_mutex_lock(&lock);
        if (--busy == 0 && queue == NULL)
            pthread_cond_broadcast(&more);
        pthread_mutex_unlock(&lock);
    }
    pthread_mutex_lock(&lock);
    total_blocks += blocks;
    pthread_mutex_unlock(&lock);
    free(buffer);
    return NULL;
}

int main(int argc, char** argv) {
    int workers = argc == 3 ? atoi(argv[2]) : WORKERS;
    if (argc < 2 || argc > 3 || workers < 1 || workers > MAX_WORKERS) {
        fprintf(stderr, "usage: bare_walk ROOT [THREADS]\n");
        return 2;
    }
    size_t n = strlen(argv[1]) + 1;
    /* Seeded before any thread starts, so no lock is needed and no worker finds the queue empty
       and leaves. */
    queue = malloc(sizeof *queue + n);
    queue->next = NULL;
    memcpy(queue->path, argv[1], n);
    pthread_t threads[MAX_WORKERS];
    for (int i = 0; i < workers; ++i)
        pthread_create(&threads[i], NULL, work, NULL);
    for (int i = 0; i < workers; ++i)
        pthread_join(threads[i], NULL);
    /* st_blocks counts 512-byte units: 8 blocks print as 4096. */
    printf("%llu\n", (unsigned long long)total_blocks * 512);
    return 0;
}
