/* Watches an X screen and prints "<CLOCK_MONOTONIC seconds> <hash>" each time
 * its image changes, until killed. The start-up benchmark reads when a
 * program's window reached its settled image without touching the program.
 * The image comes through shared memory (MIT-SHM) so that watching costs
 * the programs under test little.
 *   screen_watch [interval_ms]   (default 10; the display from $DISPLAY) */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <time.h>

static double now(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (double)ts.tv_sec + (double)ts.tv_nsec / 1e9;
}

int main(int argc, char** argv) {
  long interval_ms = argc > 1 ? atol(argv[1]) : 10;
  Display* display = XOpenDisplay(NULL);
  if (!display) {
    fprintf(stderr, "cannot open the display\n");
    return 1;
  }
  Window root = DefaultRootWindow(display);
  XWindowAttributes attrs;
  XGetWindowAttributes(display, root, &attrs);
  struct timespec pause = {interval_ms / 1000, (interval_ms % 1000) * 1000000L};
  if (!XShmQueryExtension(display)) {
    fprintf(stderr, "the display has no MIT-SHM\n");
    return 1;
  }
  int screen = DefaultScreen(display);
  XShmSegmentInfo shm;
  XImage* image =
      XShmCreateImage(display, DefaultVisual(display, screen), DefaultDepth(display, screen),
                      ZPixmap, NULL, &shm, attrs.width, attrs.height);
  shm.shmid = shmget(IPC_PRIVATE, (size_t)image->bytes_per_line * image->height, IPC_CREAT | 0600);
  shm.shmaddr = image->data = shmat(shm.shmid, NULL, 0);
  shm.readOnly = False;
  XShmAttach(display, &shm);
  XSync(display, False);
  shmctl(shm.shmid, IPC_RMID, NULL); /* freed once both sides detach */
  uint64_t last = 0;
  int first = 1;
  for (;;) {
    double t = now();
    if (!XShmGetImage(display, root, image, 0, 0, AllPlanes)) return 1;
    /* FNV-1a over the pixels, a word at a time. */
    uint64_t h = 1469598103934665603ULL;
    const uint32_t* p = (const uint32_t*)image->data;
    size_t n = (size_t)image->bytes_per_line * image->height / 4;
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ULL;
    if (first || h != last) {
      printf("%.6f %016llx\n", t, (unsigned long long)h);
      fflush(stdout);
      first = 0;
      last = h;
    }
    nanosleep(&pause, NULL);
  }
}
