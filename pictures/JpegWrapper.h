#pragma once

/* A tiny C interface over libjpeg's decompressor. libjpeg reports fatal errors through a callback
 * that must not return; here it long-jumps back into the C function that made the call, so no
 * jump ever crosses a C++ frame. Every function returns 0 on success, libjpeg's message code on a
 * decoder error, or TFX_JPEG_TOO_MANY_SCANS. After an error the decoder is only fit for
 * tfx_jpeg_destroy. */

#ifdef __cplusplus
extern "C" {
#endif

enum
{
    TFX_JPEG_TOO_MANY_SCANS = -1,
    TFX_JPEG_OUT_OF_MEMORY = -2
};

typedef struct TfxJpegDecoder TfxJpegDecoder;

typedef struct TfxJpegHeader
{
    unsigned width;
    unsigned height;
    int components;
    int greyscale;   /* one-component picture */
    int cmyk;        /* four-component (CMYK or YCCK) picture */
    int progressive; /* several scans */
} TfxJpegHeader;

typedef struct TfxJpegOutput
{
    unsigned width;
    unsigned height;
    int components; /* 1 when quantised, 3 for RGB, 4 for CMYK */
    int colours;    /* palette entries when quantised */
    const unsigned char* colourMap[3];
    int invertedCmyk; /* Adobe's inverted CMYK */
} TfxJpegOutput;

TfxJpegDecoder* tfx_jpeg_create(int maxScans);
void tfx_jpeg_destroy(TfxJpegDecoder* decoder);

/* The data must stay unchanged until the decoder is destroyed. */
int tfx_jpeg_read_header(TfxJpegDecoder* decoder, const unsigned char* data, unsigned long size,
                         TfxJpegHeader* header);
/* Starts decompression at full scale with the floating-point inverse DCT; quantizeColours > 0
 * asks for an 8-bit picture with that many palette colours. */
int tfx_jpeg_start(TfxJpegDecoder* decoder, int quantizeColours, TfxJpegOutput* output);
int tfx_jpeg_read_rows(TfxJpegDecoder* decoder, unsigned char** rows, unsigned count,
                       unsigned* rowsRead);

#ifdef __cplusplus
}
#endif
