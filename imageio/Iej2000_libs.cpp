// The OpenJPEG functions that the JPEG 2000 reader and writer call, loaded with their library on the
// first call (see LazyLibrary.h): a program that meets no JPEG 2000 file does not load it.
#include <openjpeg.h>

#include "platform/os/LazyLibrary.h"

namespace {
// Every forward below names this one shared library, so all the OpenJPEG entry points come from
// the same file and change together.
constexpr char kOpenJpeg[] = "libopenjp2.so.7";
} // namespace

// Codecs
LAZY_FORWARD(kOpenJpeg, opj_codec_t*, opj_create_decompress, (OPJ_CODEC_FORMAT format), (format))
LAZY_FORWARD(kOpenJpeg, opj_codec_t*, opj_create_compress, (OPJ_CODEC_FORMAT format), (format))
LAZY_FORWARD(kOpenJpeg, void, opj_destroy_codec, (opj_codec_t * codec), (codec))
LAZY_FORWARD(kOpenJpeg, OPJ_BOOL, opj_set_error_handler,
             (opj_codec_t * codec, opj_msg_callback callback, void* data), (codec, callback, data))
LAZY_FORWARD(kOpenJpeg, OPJ_BOOL, opj_set_warning_handler,
             (opj_codec_t * codec, opj_msg_callback callback, void* data), (codec, callback, data))
LAZY_FORWARD(kOpenJpeg, OPJ_BOOL, opj_set_info_handler,
             (opj_codec_t * codec, opj_msg_callback callback, void* data), (codec, callback, data))

// Decoding
LAZY_FORWARD(kOpenJpeg, void, opj_set_default_decoder_parameters, (opj_dparameters_t * parameters),
             (parameters))
LAZY_FORWARD(kOpenJpeg, OPJ_BOOL, opj_setup_decoder, (opj_codec_t * codec, opj_dparameters_t* parameters),
             (codec, parameters))
LAZY_FORWARD(kOpenJpeg, OPJ_BOOL, opj_read_header,
             (opj_stream_t * stream, opj_codec_t* codec, opj_image_t** image), (stream, codec, image))
LAZY_FORWARD(kOpenJpeg, OPJ_BOOL, opj_decode, (opj_codec_t * codec, opj_stream_t* stream, opj_image_t* image),
             (codec, stream, image))
LAZY_FORWARD(kOpenJpeg, OPJ_BOOL, opj_end_decompress, (opj_codec_t * codec, opj_stream_t* stream),
             (codec, stream))

// Encoding
LAZY_FORWARD(kOpenJpeg, void, opj_set_default_encoder_parameters, (opj_cparameters_t * parameters),
             (parameters))
LAZY_FORWARD(kOpenJpeg, OPJ_BOOL, opj_setup_encoder,
             (opj_codec_t * codec, opj_cparameters_t* parameters, opj_image_t* image),
             (codec, parameters, image))
LAZY_FORWARD(kOpenJpeg, OPJ_BOOL, opj_start_compress,
             (opj_codec_t * codec, opj_image_t* image, opj_stream_t* stream), (codec, image, stream))
LAZY_FORWARD(kOpenJpeg, OPJ_BOOL, opj_encode, (opj_codec_t * codec, opj_stream_t* stream), (codec, stream))
LAZY_FORWARD(kOpenJpeg, OPJ_BOOL, opj_end_compress, (opj_codec_t * codec, opj_stream_t* stream),
             (codec, stream))

// Pictures
LAZY_FORWARD(kOpenJpeg, opj_image_t*, opj_image_create,
             (OPJ_UINT32 count, opj_image_cmptparm_t* components, OPJ_COLOR_SPACE space),
             (count, components, space))
LAZY_FORWARD(kOpenJpeg, void, opj_image_destroy, (opj_image_t * image), (image))

// Streams
LAZY_FORWARD(kOpenJpeg, opj_stream_t*, opj_stream_create, (OPJ_SIZE_T bytes, OPJ_BOOL input), (bytes, input))
LAZY_FORWARD(kOpenJpeg, void, opj_stream_destroy, (opj_stream_t * stream), (stream))
LAZY_FORWARD(kOpenJpeg, void, opj_stream_set_user_data,
             (opj_stream_t * stream, void* data, opj_stream_free_user_data_fn free), (stream, data, free))
LAZY_FORWARD(kOpenJpeg, void, opj_stream_set_user_data_length, (opj_stream_t * stream, OPJ_UINT64 length),
             (stream, length))
LAZY_FORWARD(kOpenJpeg, void, opj_stream_set_read_function, (opj_stream_t * stream, opj_stream_read_fn read),
             (stream, read))
LAZY_FORWARD(kOpenJpeg, void, opj_stream_set_write_function,
             (opj_stream_t * stream, opj_stream_write_fn write), (stream, write))
LAZY_FORWARD(kOpenJpeg, void, opj_stream_set_skip_function, (opj_stream_t * stream, opj_stream_skip_fn skip),
             (stream, skip))
LAZY_FORWARD(kOpenJpeg, void, opj_stream_set_seek_function, (opj_stream_t * stream, opj_stream_seek_fn seek),
             (stream, seek))
