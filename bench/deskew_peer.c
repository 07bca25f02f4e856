/* The reference for the deskew example as a whole process: reads a page, straightens it with
 * Leptonica's own deskew (its default search and reduction) and writes it as a G4 TIFF, as
 * examples/deskew.scr does with ours. A page that is not black and white is first thresholded at
 * half grey, as ours is.
 *
 *     deskew_peer IN OUT
 */
#include <leptonica/allheaders.h>
#include <stdio.h>

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: deskew_peer IN OUT\n");
        return 2;
    }
    setMsgSeverity(L_SEVERITY_NONE);
    PIX* page = pixRead(argv[1]);
    if (!page) {
        fprintf(stderr, "deskew_peer: cannot read %s\n", argv[1]);
        return 1;
    }
    PIX* bitonal = pixConvertTo1(page, 128);
    PIX* straight = bitonal ? pixDeskew(bitonal, 0) : NULL;
    const int failed = !straight || pixWrite(argv[2], straight, IFF_TIFF_G4) != 0;
    pixDestroy(&straight);
    pixDestroy(&bitonal);
    pixDestroy(&page);
    if (failed) fprintf(stderr, "deskew_peer: cannot deskew %s into %s\n", argv[1], argv[2]);
    return failed;
}
