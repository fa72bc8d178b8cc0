/*
 * Wraps one libjpeg decompressor in a heap block that also holds its error manager and progress
 * monitor, so the callbacks can reach the whole decoder. Each public call sets a setjmp point
 * before touching libjpeg. The error_exit callback long-jumps back to that point, and failure
 * turns the recorded state into a return code. Calls go create, read_header, start, then read_rows
 * repeatedly; destroy works in any state.
 */
#include "JpegWrapper.h"

#include <setjmp.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>

#include <jpeglib.h>

/* pub must stay first: libjpeg is given a pointer to pub, and leave casts that pointer back to the
   whole struct to reach escape. */
struct ErrorManager
{
    struct jpeg_error_mgr pub;
    jmp_buf escape;
    int tooManyScans;
};

struct ProgressMonitor
{
    struct jpeg_progress_mgr pub;
    int maxScans;
};

struct TfxJpegDecoder
{
    struct jpeg_decompress_struct info;
    struct ErrorManager error;
    struct ProgressMonitor progress;
    int created;
};

static void leave(j_common_ptr cinfo)
{
    struct ErrorManager* error = (struct ErrorManager*)cinfo->err;
    longjmp(error->escape, 1);
}

/* Warnings (a file cut short, corrupt data) are not shown: the decoder fills what is missing. */
static void ignoreMessage(j_common_ptr cinfo, int level)
{
    (void)cinfo;
    (void)level;
}

static void ignoreOutput(j_common_ptr cinfo)
{
    (void)cinfo;
}

/* A hostile progressive file can repeat scans without end; each costs a pass over the picture. */
static void watchScans(j_common_ptr cinfo)
{
    /* Recovers the decoder from the progress pointer, which points at progress.pub inside it. */
    struct TfxJpegDecoder* decoder =
        (struct TfxJpegDecoder*)((char*)cinfo->progress -
                                 offsetof(struct TfxJpegDecoder, progress));
    /* Going past maxScans sets tooManyScans, so that failure reports the scan limit instead of a
       message code. */
    if (cinfo->is_decompressor &&
        ((j_decompress_ptr)cinfo)->input_scan_number > decoder->progress.maxScans) {
        decoder->error.tooManyScans = 1;
        longjmp(decoder->error.escape, 1);
    }
}

static int failure(TfxJpegDecoder* decoder)
{
    if (decoder->error.tooManyScans)
        return TFX_JPEG_TOO_MANY_SCANS;
    /* A zero message code is reported as out of memory, so every failure returns non-zero. */
    return decoder->error.pub.msg_code ? decoder->error.pub.msg_code : TFX_JPEG_OUT_OF_MEMORY;
}

static int initialise(TfxJpegDecoder* decoder)
{
    /* If jpeg_create_decompress raises an error, created stays 0 and destroy skips
       jpeg_destroy_decompress. */
    if (setjmp(decoder->error.escape))
        return 0;
    jpeg_create_decompress(&decoder->info);
    decoder->created = 1;
    decoder->info.progress = &decoder->progress.pub;
    return 1;
}

TfxJpegDecoder* tfx_jpeg_create(int maxScans)
{
    /* calloc zeroes created, tooManyScans and the libjpeg structs, which destroy and failure rely
       on. */
    TfxJpegDecoder* decoder = (TfxJpegDecoder*)calloc(1, sizeof(TfxJpegDecoder));
    if (!decoder)
        return NULL;
    /* The error manager has to be in place before jpeg_create_decompress runs, because that call
       can already report errors. */
    decoder->info.err = jpeg_std_error(&decoder->error.pub);
    decoder->error.pub.error_exit = leave;
    decoder->error.pub.emit_message = ignoreMessage;
    decoder->error.pub.output_message = ignoreOutput;
    decoder->progress.pub.progress_monitor = watchScans;
    decoder->progress.maxScans = maxScans;
    if (!initialise(decoder)) {
        free(decoder);
        return NULL;
    }
    return decoder;
}

void tfx_jpeg_destroy(TfxJpegDecoder* decoder)
{
    if (!decoder)
        return;
    if (decoder->created)
        jpeg_destroy_decompress(&decoder->info);
    free(decoder);
}

int tfx_jpeg_read_header(TfxJpegDecoder* decoder, const unsigned char* data, unsigned long size,
                         TfxJpegHeader* header)
{
    if (setjmp(decoder->error.escape))
        return failure(decoder);
    /* The buffer is read in place, which is why the data must stay unchanged while the decoder
       lives. */
    jpeg_mem_src(&decoder->info, data, size);
    jpeg_read_header(&decoder->info, TRUE);
    header->width = decoder->info.image_width;
    header->height = decoder->info.image_height;
    header->components = decoder->info.num_components;
    header->greyscale = decoder->info.num_components == 1;
    header->cmyk =
        decoder->info.jpeg_color_space == JCS_CMYK || decoder->info.jpeg_color_space == JCS_YCCK;
    header->progressive = decoder->info.progressive_mode ? 1 : 0;
    return 0;
}

int tfx_jpeg_start(TfxJpegDecoder* decoder, int quantizeColours, TfxJpegOutput* output)
{
    struct jpeg_decompress_struct* info = &decoder->info;
    int i;
    if (setjmp(decoder->error.escape))
        return failure(decoder);
    info->dct_method = JDCT_FLOAT;
    info->scale_num = 1;
    info->scale_denom = 1;
    /* CMYK and YCCK both come out as four CMYK samples per pixel and are never quantised. */
    if (info->jpeg_color_space == JCS_CMYK || info->jpeg_color_space == JCS_YCCK) {
        info->out_color_space = JCS_CMYK;
    } else {
        info->out_color_space = info->num_components == 1 ? JCS_GRAYSCALE : JCS_RGB;
        if (quantizeColours > 0) {
            info->quantize_colors = TRUE;
            info->desired_number_of_colors = quantizeColours;
        }
    }
    jpeg_start_decompress(info);
    output->width = info->output_width;
    output->height = info->output_height;
    output->components = info->output_components;
    /* When quantised, colourMap points into libjpeg's own colormap, which stays valid only while
       the decoder lives. A one-component palette repeats its single map for red, green and blue. */
    output->colours = info->quantize_colors ? info->actual_number_of_colors : 0;
    for (i = 0; i < 3; ++i) {
        output->colourMap[i] = NULL;
        if (info->quantize_colors && info->colormap && i < info->out_color_components)
            output->colourMap[i] = info->colormap[i];
    }
    if (info->quantize_colors && info->out_color_components == 1) {
        output->colourMap[1] = output->colourMap[0];
        output->colourMap[2] = output->colourMap[0];
    }
    /* The Adobe marker is taken as the sign of inverted CMYK values. */
    output->invertedCmyk = info->saw_Adobe_marker ? 1 : 0;
    return 0;
}

int tfx_jpeg_read_rows(TfxJpegDecoder* decoder, unsigned char** rows, unsigned count,
                       unsigned* rowsRead)
{
    /* done is volatile so its value survives a longjmp back to the setjmp point. */
    volatile unsigned done = 0;
    if (setjmp(decoder->error.escape)) {
        *rowsRead = done;
        return failure(decoder);
    }
    /* Stops at the requested count, at the end of the picture, or when libjpeg returns no rows.
       rowsRead then tells the caller how many rows are filled. */
    while (done < count && decoder->info.output_scanline < decoder->info.output_height) {
        const JDIMENSION got = jpeg_read_scanlines(&decoder->info, rows + done, count - done);
        if (got == 0)
            break;
        done += got;
    }
    *rowsRead = done;
    return 0;
}
