#include "Common.h"

#include "Random.h"
#include "cdx/CDXSprite.h"

namespace {

// Shots, puffs, enemies and explosions all draw one frame of their sheet, keyed by the
// sheet's corner colour, with no scrolling.
void DrawSheetFrame(CDXSurface* surface, CDXSprite* sheet, int32_t frame, int32_t x, int32_t y)
{
    if (surface == nullptr || sheet == nullptr) return;
    sheet->FrameIndex = frame;
    sheet->PosX = x;
    sheet->PosY = y;
    sheet->DrawFrame(surface, 0, 0, BltTransparent);
}

// A shot's coordinate moved by its speed: worked in double, truncated toward zero, so
// positions carry no fraction from one frame to the next.
int32_t ShotStep(int32_t coordinate, float speed, int sign)
{
    const double moved = sign < 0 ? static_cast<double>(coordinate) - static_cast<double>(speed)
                                  : static_cast<double>(coordinate) + static_cast<double>(speed);
    return static_cast<int32_t>(moved);
}

// Walks a list from its last entry to its first: finished items are destroyed and
// dropped, the others advance one frame. Going backwards means an erase never skips one.
template <class T>
void WalkList(std::vector<std::unique_ptr<T>>& list, CDXSurface* surface, CDXSprite* sheet)
{
    for (auto i = static_cast<std::ptrdiff_t>(list.size()) - 1; i >= 0; --i) {
        if (list[i]->Done) {
            list[i].reset();
            list.erase(list.begin() + i);
        } else {
            list[i]->Update(surface, sheet);
        }
    }
}

}  // namespace

// --- Smoke puffs -------------------------------------------------------------------------

TSmokeTrail::TSmokeTrail(int32_t x, int32_t y) : X(x), Y(y) {}

void TSmokeTrail::Update(CDXSurface* surface, CDXSprite* sheet)
{
    --Timer;
    if (Timer <= 0) {
        Timer = 4;
        ++Step;
        if (Step > 5) Done = true;
    }
    if (!Done) DrawSheetFrame(surface, sheet, TrailFrames[Step], X, Y);
}

// --- Shots -------------------------------------------------------------------------------

TShot::TShot(int32_t direction)
    : X(ShotStartX[direction]), Y(ShotStartY[direction]), Direction(direction)
{
}

TShot::~TShot() { FreeListItems(Trail); }

void TShot::Update(CDXSurface* surface, CDXSprite* sheet)
{
    if (!Spent) {
        switch (Direction) {
            case 0:
                X = ShotStep(X, Speed, -1);
                break;
            case 1:
                X = ShotStep(X, Speed, -1);
                Y = ShotStep(Y, Speed, -1);
                break;
            case 2:
                Y = ShotStep(Y, Speed, -1);
                break;
            case 3:
                Y = ShotStep(Y, Speed, -1);
                X = ShotStep(X, Speed, +1);
                break;
            case 4:
                X = ShotStep(X, Speed, +1);
                break;
            case 5:
                X = ShotStep(X, Speed, +1);
                Y = ShotStep(Y, Speed, +1);
                break;
            case 6:
                Y = ShotStep(Y, Speed, +1);
                break;
            case 7:
                Y = ShotStep(Y, Speed, +1);
                X = ShotStep(X, Speed, -1);
                break;
            default:
                break;
        }
    }

    // Shots keep speeding up even after they stop; the sum is made in double and kept
    // as float, which settles just above the limit.
    if (Speed < 10.0f) Speed = static_cast<float>(static_cast<double>(Speed) + 0.3);

    // A frame's width past the left and top edges, the panel's edge on the right, the
    // screen's bottom edge.
    if (X < -34 || Y < -34 || X > 650 || Y > 600) {
        Spent = true;
    } else if (!Spent) {
        Trail.push_back(std::make_unique<TSmokeTrail>(X, Y));
    }

    // Newest puffs are drawn first, so older smoke lies over newer.
    WalkList(Trail, surface, sheet);

    if (Spent && Trail.empty()) Done = true;

    // Drawn after its puffs, on top of the trail; a stopped shot vanishes at once.
    if (!Spent && !Done) DrawSheetFrame(surface, sheet, Direction + 8, X, Y);
}

// --- Enemies -----------------------------------------------------------------------------

TEnemy::TEnemy(float speed, int32_t direction) : Direction(direction), Speed(speed)
{
    Done = false;
    Kind = Random() % 3;
    Step = 0;
    Timer = 4;
    X = EnemyStartX[direction];
    Y = EnemyStartY[direction];
}

void TEnemy::Update(CDXSurface* surface, CDXSprite* sheet)
{
    if (Done) return;

    // Enemies keep fractional positions, in float.
    switch (Direction) {
        case 0:
            X = X - Speed;
            break;
        case 1:
            X = X - Speed;
            Y = Y - Speed;
            break;
        case 2:
            Y = Y - Speed;
            break;
        case 3:
            Y = Y - Speed;
            X = X + Speed;
            break;
        case 4:
            X = X + Speed;
            break;
        case 5:
            X = X + Speed;
            Y = Y + Speed;
            break;
        case 6:
            Y = Y + Speed;
            break;
        case 7:
            Y = Y + Speed;
            X = X - Speed;
            break;
        default:
            break;
    }

    --Timer;
    if (Timer <= 0) {
        Timer = 4;
        ++Step;
        if (Step > 3) Step = 0;
    }

    DrawSheetFrame(surface, sheet, EnemyFrames[Kind * 4 + Step], static_cast<int32_t>(X),
                   static_cast<int32_t>(Y));

    // Tested after drawing: an enemy is drawn once more in the frame it leaves.
    if (X < -100 || X > 700 || Y < -100 || Y > 700) Done = true;
}

// --- Explosions --------------------------------------------------------------------------

TExplo::TExplo(int32_t x, int32_t y, int32_t delay) : X(x), Y(y), Delay(delay) {}

void TExplo::Update(CDXSurface* surface, CDXSprite* sheet)
{
    // Delay keeps falling below zero; only whether it is still positive matters.
    --Delay;
    if (Delay > 0) return;

    --Timer;
    if (Timer <= 0) {
        Timer = 3;
        ++Frame;
        if (Frame > 14) Done = true;
    }
    if (!Done) DrawSheetFrame(surface, sheet, Frame, X, Y);
}
