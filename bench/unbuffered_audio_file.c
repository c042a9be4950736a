/* Preloaded (LD_PRELOAD) into a player under a bench: the file that SDL's
 * disk audio driver writes ($SDL_DISKAUDIOFILE) is opened unbuffered, so
 * each device period reaches the file as SDL hands it over, and a bench
 * that polls the file's size sees when every byte was played. Through
 * stdio's 4 KB buffer it would arrive up to 256 ms late at 8 kHz. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

typedef FILE* (*OpenFn)(const char*, const char*);

static FILE* unbuffered(FILE* file, const char* path)
{
    const char* target = getenv("SDL_DISKAUDIOFILE");
    if (file && path && target && strcmp(path, target) == 0)
        setvbuf(file, NULL, _IONBF, 0);
    return file;
}

FILE* fopen(const char* path, const char* mode)
{
    static OpenFn real;
    if (!real)
        real = (OpenFn)dlsym(RTLD_NEXT, "fopen");
    return unbuffered(real(path, mode), path);
}

FILE* fopen64(const char* path, const char* mode)
{
    static OpenFn real;
    if (!real)
        real = (OpenFn)dlsym(RTLD_NEXT, "fopen64");
    return unbuffered(real(path, mode), path);
}
