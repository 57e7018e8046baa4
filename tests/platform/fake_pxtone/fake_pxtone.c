/* A stand-in pxtone library for the library lookup's tests. Loading it runs its
   constructor, which leaves an empty file at the path ORV_FAKE_PXTONE_MARK names, so a test
   can tell whether any code of it ran. Built once alone and once needing a library of its
   own. */
#include <stdio.h>
#include <stdlib.h>

__attribute__((constructor)) static void LeaveMark(void) {
  const char* mark = getenv("ORV_FAKE_PXTONE_MARK");
  if (!mark) return;
  FILE* f = fopen(mark, "w");
  if (f) fclose(f);
}

#ifdef ORV_WITH_DEPENDENCY
/* The build that needs a library of its own (fake_pxtone_dep.c). */
int orv_fake_dependency_value(void);
#define READY_VALUE orv_fake_dependency_value()
#else
#define READY_VALUE 1
#endif

int pxtone_Ready(void* w, int ch, int rate, int bits, float buf, int ds, void* cb) {
  (void)w, (void)ch, (void)rate, (void)bits, (void)buf, (void)ds, (void)cb;
  return READY_VALUE;
}
int pxtone_Reset(void* w, int ch, int rate, int bits, float buf, int ds, void* cb) {
  return pxtone_Ready(w, ch, rate, bits, buf, ds, cb);
}
int pxtone_Release(void) { return 1; }
int pxtone_Tune_Load(void* module, const char* type, const char* name) {
  (void)module, (void)type, (void)name;
  return 0;
}
int pxtone_Tune_Release(void) { return 1; }
int pxtone_Tune_Start(int start, int fade) {
  (void)start, (void)fade;
  return 1;
}
int pxtone_Tune_Fadeout(int ms) {
  (void)ms;
  return 1;
}
void pxtone_Tune_SetVolume(double v) { (void)v; }
int pxtone_Tune_Stop(void) { return 0; }
int pxtone_Tune_IsStreaming(void) { return 0; }
void pxtone_Tune_SetLoop(int loop) { (void)loop; }
const char* pxtone_GetLastError(void) { return "fake"; }
