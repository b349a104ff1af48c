// libkromo: colour-space key shapes of the chroma keyer.
//
// The video engine loads this library, keeps one PBSetup per chroma keyer,
// feeds it sample pixels and reads back the fixcoef record it programs into
// the keyer. Everything declared here is the binary contract with the engine:
// record layouts, names, linkage and argument types must not change.
#pragma once

#include <cstddef>
#include <cstdint>

// Keeps a symbol exported even when the library is built with hidden visibility by default.
// Without it the engine could not resolve the function by name.
#define KROMO_API __attribute__((visibility("default")))

// Colours are 16-bit per channel (8-bit inputs shifted left by 8).
struct pixeli {
  // An 8-bit 200 is held as 51200, and the brightest 8-bit input, 255, as 65280 rather than 65535.
  uint16_t R;
  uint16_t G;
  uint16_t B;
  uint16_t spare;  // luma in the median's local copies, else 0
};

struct pixelf {
  float R;
  float G;
  float B;
};

struct YUVVal {
  uint8_t Y;
  uint8_t U;
  uint8_t V;
};

struct RGBVal {
  uint8_t R;
  uint8_t G;
  uint8_t B;
};

// One colour cluster of the picture analysis.
struct ColorNode {
  // Four single bytes fill the first word, so count starts at offset 4 with no padding.
  uint8_t Y;
  uint8_t U;
  uint8_t V;
  uint8_t flag;  // 1 colour cluster, 0 grey cluster
  int32_t count;
  uint32_t merge_distance;
  uint32_t label;
  int32_t placement;  // foreground rank, lower is better; signed so that scores below zero order correctly
};

enum spillproc {
  SPILL_PROCESS_0 = 0,
  SPILL_PROCESS_1 = 1,
  SPILL_PROCESS_2 = 2,
};

// The two counts belong together: a closed surface of 128 triangles has 192 edges, and 66 - 192 +
// 128 = 2, as Euler's formula asks. They also size the arrays in the records, so changing either
// moves the fields behind them and trips the layout checks at the end.
inline constexpr int kKromoDirections = 66;
inline constexpr int kKromoFaces = 128;
inline constexpr int kKromoNameSize = 256;

// Holds three shapes, inner, mid and outer, in parallel arrays: a radius per direction, then an
// offset, a normal dot and a four-float plane per face. An index means the same direction or face
// in all three. The fields are ordered so that the compiler inserts no padding.
struct fixcoef {
  float backing_color[3];
  uint32_t flags;
  // The number in the name of a reserved field is its byte offset, and the checks below hold it
  // there. Keep these fields when adding nothing else, since they keep the later ones in place.
  uint32_t reserved16;
  uint32_t reserved20;
  char name1[kKromoNameSize];
  char name2[kKromoNameSize];
  uint16_t replace_color[3];
  // Rounds the three 16-bit channels up to eight bytes, so that the float arrays start at 544 on a
  // four-byte boundary.
  uint16_t replace_spare;
  // Of the shape arrays only the three sets of radii have a place in P_Data_QVSW; the per-face
  // arrays from inner_offset to outer_plane do not travel in the compact form.
  float inner_radius[kKromoDirections];
  float mid_radius[kKromoDirections];
  float outer_radius[kKromoDirections];
  float inner_offset[kKromoFaces];
  float mid_offset[kKromoFaces];
  float outer_offset[kKromoFaces];
  float inner_normal_dot[kKromoFaces];
  float mid_normal_dot[kKromoFaces];
  float outer_normal_dot[kKromoFaces];
  // Each set of planes takes 128 * 4 * 4 = 2048 bytes, which is why mid_plane begins at 4408 +
  // 2048 = 6456.
  float inner_plane[kKromoFaces][4];
  float mid_plane[kKromoFaces][4];
  float outer_plane[kKromoFaces][4];
  float backing_copy[3];
  float reserved10564;
  float grain_level16;
  int32_t grain_level16_int;
  float grain_level8;
  int32_t grain_level8_int;
  float reserved10584[2];
  int32_t coef_state;
  uint32_t reserved10596;
  float fg_color_params[12];
  float bg_color_params[12];
  int32_t garbage_wipe[12];
  uint32_t reserved10744[24];
  int32_t grain_type;
  float grain_amount;
};
// Another name for the same type, not a second record: functions with KEYp in their name take a
// fixcoef.
typedef fixcoef KEYp;

// Flag bits of fixcoef::flags.
inline constexpr uint32_t kFlagSpillProcessB = 0x2;
inline constexpr uint32_t kFlagExtMask = 0x4;
// The two spill process bits are not neighbours: 0x2 and 0x10 have kFlagExtMask between them. Both
// together are the mask 0x12, so they cannot be handled as one shifted field.
inline constexpr uint32_t kFlagSpillProcessA = 0x10;
inline constexpr uint32_t kFlagAllFromMiddle = 0x80;
inline constexpr uint32_t kFlagOuterFromMiddle = 0x100;
inline constexpr uint32_t kFlagMedian = 0x2000;
inline constexpr uint32_t kFlagGrain = 0x4000;
inline constexpr uint32_t kFlagInitialised = 0x10000;

// The compact form in which the engine stores a set-up.
struct P_Data_QVSW {
  float backing_color[3];
  uint32_t flags;
  uint16_t replace_color[3];
  uint16_t replace_spare;
  // Each array is 66 * 4 = 264 bytes, which puts the three at 24, 288 and 552 and ends the record
  // at 816.
  float inner_radius[kKromoDirections];
  float mid_radius[kKromoDirections];
  float outer_radius[kKromoDirections];
};

// Has no virtual functions, and must not gain one: the hidden pointer would push coef away from
// offset 0 and change the size the engine relies on. Copying an object copies the record and all
// the settings behind it.
class KROMO_API PBSetup {
 public:
  PBSetup();

  int P_Init();
  int P_Param_QVSW_Set(const P_Data_QVSW* d);
  int P_Param_QVSW_Get(P_Data_QVSW* d);
  int P_Param_All_Get(fixcoef* out);
  int P_Param_All_Set(const fixcoef* in);
  fixcoef* P_Param_All_Pointer();

  // Sample operations, in the order of the keyer's sample modes 0..13.
  int P_Op_Select_BG_Color(const pixeli* pixels, int width, int height);
  // In this order Select_BG_Color is mode 0, this is mode 1 and Fine_Tuning is mode 13. The
  // operations that take a non-const pointer may write to the caller's list, so pass a copy if the
  // samples are needed again. The list holds width * height pixels.
  int P_Op_Clean_BG_Noise(pixeli* pixels, int width, int height);
  int P_Op_Clean_FG_Noise(pixeli* pixels, int width, int height);
  int P_Op_Spill_Sponge(pixeli* pixels, int width, int height);
  int P_Op_Spill_Minus(const pixeli* pixels, int width, int height);
  int P_Op_Spill_Plus(const pixeli* pixels, int width, int height);
  int P_Op_Matte_Minus(const pixeli* pixels, int width, int height);
  int P_Op_Matte_Plus(const pixeli* pixels, int width, int height);
  int P_Op_Detail_Minus(const pixeli* pixels, int width, int height);
  int P_Op_Detail_Plus(const pixeli* pixels, int width, int height);
  int P_Op_Matte_Sponge(pixeli* pixels, int width, int height);
  int P_Op_Make_FG_Trans(pixeli* pixels, int width, int height);
  int P_Op_Restore_Detail(pixeli* pixels, int width, int height);
  int P_Op_Fine_Tuning(const pixeli* pixels, int width, int height);

  int P_Fine_Tuning_Small_poly_Detail(float x);
  int P_Fine_Tuning_Med_poly_Trans(float x);
  int P_Fine_Tuning_Large_poly_Spill(float x);

  // All buffers belong to the caller. The scratch image needs as many pixels as the frame, and
  // workSize counts bytes, not doubles, although work is a double pointer.
  int P_Op_AutoCompute(float widenBg, float widenFg, int width, int height, pixeli* image, int step,
                       pixeli* scratch, double* work, long workSize);
  // The same set-up for packed pixels of three bytes, blue first. It takes neither a step nor a
  // scratch image.
  int P_Op_AutoCompute_BGR8bit(float widenBg, float widenFg, int width, int height,
                               unsigned char* image, double* work, long workSize);

  // Begin and Finish form a pair, called in this order on the same object.
  int P_Op_Translate_Begin();
  int P_Op_Translate_Finish();

  // From here on a setter and its getter share one name and differ only in their arguments. Each
  // overload has its own encoded symbol, so changing an argument type breaks the binary contract
  // even where callers still compile.
  void P_Param_Median_Sampling(int on);
  int P_Param_Median_Sampling();
  void P_Ext_Mask_Flag(int on);
  int P_Ext_Mask_Flag();
  void P_Spill_Process(spillproc mode);
  int P_Spill_Process();
  void P_Solid_Backing_Color(float r, float g, float b);
  // Literal integer zeros match this overload and the one above equally well, which makes the call
  // ambiguous; write 0.0f for black. The replace colour pair below has the same trap and needs a
  // cast to unsigned char.
  void P_Solid_Backing_Color(float* r, float* g, float* b);
  void P_Solid_Replace_Color(unsigned char r, unsigned char g, unsigned char b);
  void P_Solid_Replace_Color(unsigned char* r, unsigned char* g, unsigned char* b);
  void P_Defocus_Defocus(int value);
  int P_Defocus_Defocus();
  void P_Defocus_Shrink(float value);
  float P_Defocus_Shrink();
  void P_Defocus_Inward(int value);
  int P_Defocus_Inward();
  void P_Crop(int* four);
  int* P_Crop();
  void P_Grain_Type(int t);
  int P_Grain_Type();
  int P_Grain_Amount(float a);
  float P_Grain_Amount();
  void P_Fine_Tuning_Color(pixeli* out);

  // First member, so the record starts at the address of the object itself.
  fixcoef coef;
  uint16_t fine_tune_color[3];
  uint16_t fine_tune_spare;
  // The defocus and crop settings lie outside coef and are not part of either record type, so
  // exchanging a fixcoef or a P_Data_QVSW does not carry them along.
  int32_t defocus;
  float defocus_shrink;
  int32_t defocus_inward;
  int32_t crop[4];
};

// Exported histogram utility; nothing inside the library uses it.
class KROMO_API hgram {
 public:
  // Being explicit, it stops a plain int from turning into a histogram where an hgram is expected.
  explicit hgram(int n);
  void smooth();
  void diff();
  void reverse_entry();
  // All three arguments are non-const references: the caller must pass variables and expect any of
  // them, level included, to change.
  int find(int& start, int& end, int& level);
  int rev_find(int& start, int& end, int& level);
  void get_info(int& min, int& max, int& lowest, int& highest);
  void report();
  void graph();

  int bins[256];
  int count;
};

// Record, shape-model, editing, translation and fine-tuning functions carry
// their bare names; the engine resolves them by those names.
extern "C" {
// With C linkage the symbol says nothing about the arguments. A changed parameter type would still
// link and load, and fail only when called, so the signatures in this block need special care.
KROMO_API int initialize_data(fixcoef* k);
KROMO_API void init_KEYp(fixcoef* k);
KROMO_API void init_fg_col(fixcoef* k);
KROMO_API void init_bg_col(fixcoef* k);
KROMO_API void init_garbwipe(fixcoef* k);
KROMO_API void copyKEYp(fixcoef* dst, const fixcoef* src);
KROMO_API void weightave(fixcoef* out, const fixcoef* a, const fixcoef* b, float t);

KROMO_API void gen_axtable();
// Two functions of one name cannot both have C linkage. The pixelf overloads of this and of
// iscenter are therefore declared outside the block.
KROMO_API int getsegment(pixeli* colour, fixcoef* k);
// Fills in three vertices and their weights for a colour. Check for a negative result before using
// either array.
KROMO_API int getcontrib(pixeli* colour, int vertices[3], float weights[3], fixcoef* k);
KROMO_API int remove_inconsistence(int level, fixcoef* k);
KROMO_API void makesmallestshape(fixcoef* k);
KROMO_API void makesphereshape(int radius, int level, fixcoef* k);
KROMO_API void setcentercolor(pixeli* in, pixelf* out);
KROMO_API int iscenter(pixeli* colour, fixcoef* k);
// The 128 faces have 384 corners in all, fewer than 66 * 6 = 396, so not every vertex can have six
// different faces around it.
KROMO_API int getsegmentbyaxis(int vertex, int faces[6]);
KROMO_API void getgroup(int face, int out[3]);
KROMO_API void getcoord(float radii[66], int vertex, float out[3], const float centre[3]);
// Array sizes in a parameter list are not enforced: the caller must supply all 66 radii and room
// for nine floats, three coordinates for each corner. getnormal takes points of the same size.
KROMO_API void gettripoint(float out[9], int face, float radii[66], const float centre[3]);
KROMO_API void getnormal(float out[3], const float points[9]);

// The ldnt and ljut functions take a single colour by value and so cannot alter the caller's
// pixel; the jut and dnt functions below take a writable list of width * height pixels.
KROMO_API int ldnt_in(pixeli colour, fixcoef* k);
KROMO_API int ldnt_mid(pixeli colour, fixcoef* k);
KROMO_API int ldnt_out(pixeli colour, fixcoef* k);
KROMO_API int ljut_in(pixeli colour, fixcoef* k);
KROMO_API int ljut_mid(pixeli colour, fixcoef* k);
KROMO_API int ljut_out(pixeli colour, fixcoef* k);
KROMO_API int jut_in(pixeli* pixels, int width, int height, fixcoef* k);
KROMO_API int jut_mid(pixeli* pixels, int width, int height, fixcoef* k);
KROMO_API int jut_out(pixeli* pixels, int width, int height, fixcoef* k);
KROMO_API int dnt_in(pixeli* pixels, int width, int height, fixcoef* k);
KROMO_API int dnt_mid(pixeli* pixels, int width, int height, fixcoef* k);
KROMO_API int dnt_out(pixeli* pixels, int width, int height, fixcoef* k);
// This and push_plane expect the vertices and weights that getcontrib gave for the same colour and
// record, plus one radius for each of the three vertices.
KROMO_API int swell_plane(pixeli* colour, int vertices[3], float weights[3], float radii[3], fixcoef* k);
KROMO_API int push_plane(pixeli* colour, int vertices[3], float weights[3], float radii[3], fixcoef* k);
KROMO_API void eval_median_pixel(pixeli* out, pixeli nine[9]);
KROMO_API void eval_median_pixelf(float out[4], float nine[9][4]);

// Two stages of one job: begin first, then finish, on the same record.
KROMO_API int kromcoef_begin(fixcoef* k);
KROMO_API int kromcoef_finish(fixcoef* k);

KROMO_API int kromo_registtuneaxis(pixeli colour, fixcoef* k);
KROMO_API int kromo_modify_low(float x, fixcoef* k, int enable, float spare);
KROMO_API int kromo_modify_high(float x, fixcoef* k, int enable, float spare);
KROMO_API int kromo_modify_color(float x, fixcoef* k, int enable, float spare);

// The backing-colour rule is a shape rule like the editors above and keeps
// the same bare-name linkage.
KROMO_API void kromo_select_bg(const pixeli* colour, fixcoef* k);
}

// Overloads, colour analysis, histogram and comparator functions carry
// symbols that encode their argument types.
KROMO_API int getsegment(pixelf* colour, fixcoef* k);
KROMO_API int iscenter(pixelf* colour, fixcoef* k);
KROMO_API int drawtritable(int base, int y, int ys, int q, int qs, int p, int ps);
KROMO_API int drawtritable(float y, float ys, float q, float qs, float p, float ps);

// nBg and nFg are the numbers of colours asked for, and bgOut and fgOut must have room for that
// many. workSize is in bytes.
KROMO_API int krom_analyze(const pixeli* image, int width, int height, int nBg, int nFg, pixeli* bgOut,
                           pixeli* fgOut, double* work, long workSize);
KROMO_API int krom_analyze_BGR8bit(unsigned char* image, int width, int height, int nBg, int nFg,
                                   pixeli* bgOut, pixeli* fgOut, double* work, long workSize);
KROMO_API int FoundBkColor(ColorNode* out, ColorNode* nodes, int n, int dist, int ydist);
KROMO_API int FoundFgColorN(ColorNode* candidates, int nCand, ColorNode* out, ColorNode* all, int nFg,
                            int* labels, int width, int height, int dist);
KROMO_API int CheckColorIsEqual(ColorNode& node, YUVVal& bgYUV, RGBVal& bgRGB, int unused);
KROMO_API void RGB2YUV444(unsigned char* bgr, unsigned char* y, unsigned char* u, unsigned char* v,
                          int bytes);
// These four have the signature that qsort requires, so the argument types must stay const void
// pointers.
KROMO_API int comparebyUV(const void* a, const void* b);
KROMO_API int comparebyYUV(const void* a, const void* b);
KROMO_API int comparebyNodesCount(const void* a, const void* b);
KROMO_API int comparebyNodesPlacement(const void* a, const void* b);

// Automatic set-up helpers: type-encoded symbols, like the histogram
// functions they belong with.
KROMO_API int autocompute_pixel(pixeli* image, int width, int height, pixeli* bgOut, pixeli* fgOut,
                                fixcoef* k, float widenBg, float widenFg, double* work, long workSize);
KROMO_API int autocompute_pixel_BGR8bit(unsigned char* image, int width, int height, pixeli* bgOut,
                                        pixeli* fgOut, fixcoef* k, float widenBg, float widenFg,
                                        double* work, long workSize);
KROMO_API bool histogram_proc(pixeli* backing, pixeli* image, int width, int height, fixcoef* k, bool useBg,
                              bool useFg, float widenBg, float widenFg);
KROMO_API bool histogram_proc_BGR8bit(pixeli* backing, const unsigned char* image, int width, int height,
                                      fixcoef* k, bool useBg, bool useFg, float widenBg, float widenFg);
KROMO_API void pix_backcolor_proc(pixeli* colour, float out[4]);

// Layout of the records that cross the boundary.
static_assert(sizeof(pixeli) == 8);
static_assert(sizeof(pixelf) == 12);
static_assert(sizeof(YUVVal) == 3 && sizeof(RGBVal) == 3);
static_assert(sizeof(ColorNode) == 20);
static_assert(offsetof(ColorNode, count) == 4 && offsetof(ColorNode, merge_distance) == 8);
static_assert(offsetof(ColorNode, label) == 12 && offsetof(ColorNode, placement) == 16);
static_assert(sizeof(fixcoef) == 10848);
// The size check alone would pass if two fields of equal size changed places; the offsets catch
// that.
static_assert(offsetof(fixcoef, flags) == 12);
static_assert(offsetof(fixcoef, reserved16) == 16 && offsetof(fixcoef, reserved20) == 20);
static_assert(offsetof(fixcoef, name1) == 24 && offsetof(fixcoef, name2) == 280);
static_assert(offsetof(fixcoef, replace_color) == 536 && offsetof(fixcoef, replace_spare) == 542);
static_assert(offsetof(fixcoef, inner_radius) == 544 && offsetof(fixcoef, mid_radius) == 808);
static_assert(offsetof(fixcoef, outer_radius) == 1072);
static_assert(offsetof(fixcoef, inner_offset) == 1336 && offsetof(fixcoef, mid_offset) == 1848);
static_assert(offsetof(fixcoef, outer_offset) == 2360);
static_assert(offsetof(fixcoef, inner_normal_dot) == 2872 && offsetof(fixcoef, mid_normal_dot) == 3384);
static_assert(offsetof(fixcoef, outer_normal_dot) == 3896);
static_assert(offsetof(fixcoef, inner_plane) == 4408 && offsetof(fixcoef, mid_plane) == 6456);
static_assert(offsetof(fixcoef, outer_plane) == 8504);
static_assert(offsetof(fixcoef, backing_copy) == 10552 && offsetof(fixcoef, reserved10564) == 10564);
static_assert(offsetof(fixcoef, grain_level16) == 10568 && offsetof(fixcoef, grain_level16_int) == 10572);
static_assert(offsetof(fixcoef, grain_level8) == 10576 && offsetof(fixcoef, grain_level8_int) == 10580);
static_assert(offsetof(fixcoef, reserved10584) == 10584 && offsetof(fixcoef, coef_state) == 10592);
static_assert(offsetof(fixcoef, reserved10596) == 10596 && offsetof(fixcoef, fg_color_params) == 10600);
static_assert(offsetof(fixcoef, bg_color_params) == 10648 && offsetof(fixcoef, garbage_wipe) == 10696);
static_assert(offsetof(fixcoef, reserved10744) == 10744 && offsetof(fixcoef, grain_type) == 10840);
static_assert(offsetof(fixcoef, grain_amount) == 10844);
static_assert(sizeof(P_Data_QVSW) == 816);
static_assert(offsetof(P_Data_QVSW, flags) == 12 && offsetof(P_Data_QVSW, replace_color) == 16);
static_assert(offsetof(P_Data_QVSW, replace_spare) == 22 && offsetof(P_Data_QVSW, inner_radius) == 24);
static_assert(offsetof(P_Data_QVSW, mid_radius) == 288 && offsetof(P_Data_QVSW, outer_radius) == 552);
// The record's 10848 bytes plus 36 for the fine-tune colour, defocus and crop fields: 8 + 4 + 4 +
// 4 + 16.
static_assert(sizeof(PBSetup) == 10884);
static_assert(offsetof(PBSetup, fine_tune_color) == 10848 && offsetof(PBSetup, fine_tune_spare) == 10854);
static_assert(offsetof(PBSetup, defocus) == 10856 && offsetof(PBSetup, defocus_shrink) == 10860);
static_assert(offsetof(PBSetup, defocus_inward) == 10864 && offsetof(PBSetup, crop) == 10868);
static_assert(sizeof(hgram) == 1028);
