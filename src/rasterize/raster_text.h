// The raster text object: one text entity of the drawing (a single-line text or an MText) with
// its placement, extents and a turned box around it, the editing of that entity in the host's
// MText editor, and its burning into the current image through the entity walker.
//
// Points are world coordinates in drawing units; `m_insPntPix` and `m_extentsScreen` are pixels
// of the current image. The box corners run start-bottom, end-bottom, end-top, start-top.
#pragma once

#include <cstdint>

#include "platform/cad/database.h"
#include "platform/cad/database_entities.h"
#include "platform/cad/database_resbuf.h"
#include "rasterize/text_transform.h"

struct ZunPoint {
    double x = 0.0;
    double y = 0.0;
};

// Kinds of the entity a CGtext refers to.
inline constexpr int32_t kTextKindNone = -1;
inline constexpr int32_t kTextKindSingleLine = 7;
inline constexpr int32_t kTextKindParagraph = 15;

class CGtext {
public:
    CGtext();
    virtual ~CGtext() = default;

    void SetPlacement(double x, double y, double angle, double height);
    // Takes the entity's placement, extents and box; false when it cannot be opened.
    bool OpenText(AcDbObjectId id);
    void SetExtents(const AcDbExtents& extents);
    void ComputeTextBox(const AcDbText& text);
    void ComputeMTextBox(const AcDbMText& mtext);
    void CheckTrueTypeStyle(AcDbObjectId style);
    // Burns the entity in; false when it names no entity or could not be drawn.
    bool Rasterize();
    void EraseText();
    // A new MText at the placement, typed by the user, opened as this object's entity.
    bool EditMTextInteractive();
    bool EditMTextInPlace();
    int32_t EditTextThroughMText();

    ZunPoint m_insPnt;
    ZunPoint m_insPntPix;
    double m_angle = 0.0;
    double m_height = 0.0;
    int32_t m_textKind = kTextKindNone;
    ZunPoint m_box[4];
    uint8_t m_boxWidened = 0;
    uint8_t m_wrapRasterize = 1;  // Rasterize opens and closes its own rasterisation
    uint8_t m_noTrueType = 0;
    int32_t m_lineWidth = 1;
    AcDbObjectId m_mtextId;
    AcDbExtents m_extents;
    AcDbExtents m_extentsScreen;

private:
    void ResetPlacement();
    void BoxAround(ZunPoint centre, double theta, double length, double height);
};

// The box as a closed polygon of five vertices (the first repeated), drawing units; the vertex
// list must hold five points.
void TextBoxToPolygon(const CGtext& text, gPolygon* polygon);

// The MText attachment that matches a single-line text's justification.
int32_t MTextAttachmentForText(const AcDbText& text);
// The MText's fields from the text, placed so that the two upper corners of their extents meet.
void CopyTextToMText(const AcDbText& text, AcDbMText* mtext);
// The text's angle folded into [0, pi/2].
double FoldAngleToQuadrant(const CGtext& text);
// An angle within 0.29 of a five-degree step of it snaps to the step; others stay.
double SnapAngleTo5Degrees(double angle);

// The entity open for read (and its id), or null with the message shown; with a class, an
// entity of another class is refused.
AcDbEntity* OpenEntityOfClass(const ads_name entity, AcDbObjectId* id, AcRxClass* cls);

// An MText that is not in the drawing (consumed), with other contents when given, drawn
// through a temporary copy in model space moved by the chain. 0 or 2.
int32_t RasterizeMTextAttribute(AcDbMText* mtext, const wchar_t* contents,
                                const TextTransform* chain, int32_t pen);
// An MText of the drawing, open, moved by the chain (scaled, turned, placed) and burnt in
// within the running rasterisation. 0 or 2.
int32_t RasterizeTransformedMText(AcDbMText* mtext, const TextTransform* chain, int32_t pen);
