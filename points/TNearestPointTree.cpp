#include "points/TNearestPointTree.h"

#include "platform/Memory.h"
#include "points/Numbers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <system_error>
#include <thread>

namespace satrove {
namespace {

// Points per leaf: a leaf is scanned whole, so a few points per leaf are
// cheaper than deeper trees.
constexpr std::int32_t kLeafSize = 8;

// From this many points on, when more than one thread may be used, the two
// halves of the tree are built at once.
constexpr std::size_t kParallelBuild = 65536;

// Nodes of the tree Build makes over `count` points (halved until a leaf).
std::size_t NodeCount(std::size_t count) {
    return count <= static_cast<std::size_t>(kLeafSize) ? 1 : 1 + NodeCount(count / 2) + NodeCount(count - count / 2);
}

} // namespace

TNearestPointTree::TNearestPointTree(const std::vector<TGeoPointGNSS>& points, int threads) {
    const bool helpers = threads > 1 && CoresForThreads() > 1;
    FSlotOf.reserve(points.size());
    PrepareForWriting(FSlotOf.data(), FSlotOf.capacity() * sizeof(std::int32_t));
    FSlotOf.assign(points.size(), -1);
    FEntries.reserve(points.size());
    FNodes.reserve(NodeCount(points.size()));
    const TLargeBlock entries(FEntries.data(), FEntries.capacity() * sizeof(Entry), helpers);
    const TLargeBlock nodes(FNodes.data(), FNodes.capacity() * sizeof(Node), helpers);
    for (std::size_t p = 0; p < points.size(); ++p)
        if (std::isfinite(points[p].x) && std::isfinite(points[p].y))
            FEntries.push_back({points[p].x, points[p].y, static_cast<std::int32_t>(p), true});
    const std::size_t n = FEntries.size();
    FLeafOf.reserve(n);
    PrepareForWriting(FLeafOf.data(), FLeafOf.capacity() * sizeof(std::int32_t));
    FLeafOf.assign(n, -1);
    FRemaining = static_cast<std::int32_t>(n);
    FNodes.resize(NodeCount(n));
    if (n > 0)
        Build(0, static_cast<std::int32_t>(n), -1, 0, n >= kParallelBuild && helpers ? 1 : 0);
    for (std::size_t s = 0; s < n; ++s)
        FSlotOf[static_cast<std::size_t>(FEntries[s].Position)] = static_cast<std::int32_t>(s);
}

// Node `id` over the entries [begin, end) and, below it, its subtrees: the
// left one numbered from id + 1, the right one after it, as a depth-first
// build adds them. Answers the number after the last node of the subtree.
// With `threadsLeft` above zero the left subtree is built in a thread of
// its own meanwhile; the subtrees touch disjoint entries and nodes, so the
// tree is the same either way.
std::int32_t TNearestPointTree::Build(std::int32_t begin, std::int32_t end, std::int32_t parent, std::int32_t id,
                                      int threadsLeft) {
    const auto first = FEntries.begin() + begin;
    const auto last = FEntries.begin() + end;
    Node node{};
    node.Begin = begin;
    node.End = end;
    node.Left = node.Right = -1;
    node.Parent = parent;
    node.Alive = end - begin;
    node.X0 = node.X1 = first->X;
    node.Y0 = node.Y1 = first->Y;
    node.FirstPosition = first->Position;
    for (auto e = first; e != last; ++e) {
        node.X0 = std::min(node.X0, e->X);
        node.X1 = std::max(node.X1, e->X);
        node.Y0 = std::min(node.Y0, e->Y);
        node.Y1 = std::max(node.Y1, e->Y);
        node.FirstPosition = std::min(node.FirstPosition, e->Position);
    }

    if (end - begin <= kLeafSize) {
        std::fill(FLeafOf.begin() + begin, FLeafOf.begin() + end, id);
        FNodes[static_cast<std::size_t>(id)] = node;
        return id + 1;
    }

    // Split the wider side at the median. Equal coordinates are ordered by
    // position, which keeps the lower positions of a cluster of duplicates
    // together on one side.
    const std::int32_t mid = begin + (end - begin) / 2;
    if ((node.X1 - node.X0) >= (node.Y1 - node.Y0))
        std::nth_element(first, FEntries.begin() + mid, last, [](const Entry& a, const Entry& b) {
            return a.X != b.X ? a.X < b.X : a.Position < b.Position;
        });
    else
        std::nth_element(first, FEntries.begin() + mid, last, [](const Entry& a, const Entry& b) {
            return a.Y != b.Y ? a.Y < b.Y : a.Position < b.Position;
        });

    node.Left = id + 1;
    std::thread left;
    if (threadsLeft > 0) {
        node.Right = node.Left + static_cast<std::int32_t>(NodeCount(static_cast<std::size_t>(mid - begin)));
        try {
            left = std::thread(
                [this, begin, mid, id, &node, threadsLeft] { Build(begin, mid, id, node.Left, threadsLeft - 1); });
        } catch (const std::system_error&) {
        }
    }
    if (!left.joinable())
        node.Right = Build(begin, mid, id, node.Left, threadsLeft - 1);
    const std::int32_t next = Build(mid, end, id, node.Right, threadsLeft - 1);
    if (left.joinable())
        left.join();
    FNodes[static_cast<std::size_t>(id)] = node;
    return next;
}

void TNearestPointTree::Remove(int position) {
    if (position < 0 || position >= Size())
        return;
    const std::int32_t slot = FSlotOf[static_cast<std::size_t>(position)];
    if (slot < 0 || !FEntries[static_cast<std::size_t>(slot)].Alive)
        return;
    FEntries[static_cast<std::size_t>(slot)].Alive = false;
    FLastRemoved = slot;
    --FRemaining;
    for (std::int32_t id = FLeafOf[static_cast<std::size_t>(slot)]; id >= 0;
         id = FNodes[static_cast<std::size_t>(id)].Parent)
        --FNodes[static_cast<std::size_t>(id)].Alive;
}

// The least Distance2D any point of the box can have from (xp, yp): the
// distance to the box's point nearest to it. Each step of Distance2D rounds
// monotonically, so a point farther out along either axis never comes out
// nearer.
double TNearestPointTree::Bound(const Node& node, double xp, double yp) const {
    const double cx = std::clamp(xp, node.X0, node.X1);
    const double cy = std::clamp(yp, node.Y0, node.Y1);
    return Distance2D(xp, yp, cx, cy);
}

namespace {

// The square of the plane distance, as Distance2D squares it but without
// the root, to pass over what is clearly farther than the best so far.
inline double SquaredDistance(double xp, double yp, double x, double y) {
    const double dx = x - xp;
    const double dy = y - yp;
    return dx * dx + dy * dy;
}

// A square this much larger than the best distance squared belongs to a
// distance that Distance2D rounds above the best, however each of them was
// rounded. Below kTinySquare the squares lose relative precision, and every
// decision is left to Distance2D itself.
constexpr double kClearlyFarther = 1 + 1e-9;
constexpr double kTinySquare = 1e-200;

} // namespace

int TNearestPointTree::Nearest(double xp, double yp, double& distance) const {
    distance = NoValue;
    if (FRemaining == 0 || std::isnan(xp) || std::isnan(yp))
        return -1;

    double best = NoValue;
    std::int32_t bestPosition = -1;
    // Squares above this are clearly farther than the best; nothing at
    // NoValue or farther is ever found.
    const double noValueSquare = NoValue * NoValue * kClearlyFarther;
    double farSquare = noValueSquare;
    // Squares below this are clearly nearer than the best.
    double nearSquare = 0;
    auto squaredBound = [&](const Node& node) {
        return SquaredDistance(xp, yp, std::clamp(xp, node.X0, node.X1), std::clamp(yp, node.Y0, node.Y1));
    };
    auto consider = [&](const Entry& e) {
        if (!e.Alive || SquaredDistance(xp, yp, e.X, e.Y) > farSquare)
            return;
        const double d = Distance2D(xp, yp, e.X, e.Y);
        if (d < best || (bestPosition >= 0 && d == best && e.Position < bestPosition)) {
            best = d;
            bestPosition = e.Position;
            const double square = best * best;
            const bool reliable = square > kTinySquare;
            farSquare = reliable ? square * kClearlyFarther : noValueSquare;
            nearSquare = reliable ? square / kClearlyFarther : 0;
        }
    };

    struct Pending {
        std::int32_t Node;
        double SquaredBound;
    };
    // Depth-first through the subtree of `root` with the nearer child first;
    // the tree is balanced, so the stack never holds more than one entry per
    // level plus one.
    auto search = [&](std::int32_t root) {
        std::array<Pending, 80> stack;
        std::size_t top = 0;
        stack[top++] = {root, squaredBound(FNodes[static_cast<std::size_t>(root)])};
        while (top > 0) {
            const Pending pending = stack[--top];
            const Node& node = FNodes[static_cast<std::size_t>(pending.Node)];
            if (node.Alive == 0 || pending.SquaredBound > farSquare)
                continue;
            // A box that could only tie with the best and holds no earlier
            // position cannot win; its exact bound decides, and is needed only
            // when the squares cannot tell.
            if (node.FirstPosition > bestPosition && pending.SquaredBound >= nearSquare && Bound(node, xp, yp) >= best)
                continue;
            if (node.Left < 0) {
                const auto end = FEntries.begin() + node.End;
                for (auto e = FEntries.begin() + node.Begin; e != end; ++e)
                    consider(*e);
                continue;
            }
            const Node& left = FNodes[static_cast<std::size_t>(node.Left)];
            const Node& right = FNodes[static_cast<std::size_t>(node.Right)];
            const double leftBound = left.Alive ? squaredBound(left) : 0;
            const double rightBound = right.Alive ? squaredBound(right) : 0;
            // The nearer child goes on top so that it is searched first.
            const bool leftFirst = leftBound <= rightBound;
            const Pending later = leftFirst ? Pending{node.Right, rightBound} : Pending{node.Left, leftBound};
            const Pending sooner = leftFirst ? Pending{node.Left, leftBound} : Pending{node.Right, rightBound};
            if (FNodes[static_cast<std::size_t>(later.Node)].Alive && later.SquaredBound <= farSquare)
                stack[top++] = later;
            if (FNodes[static_cast<std::size_t>(sooner.Node)].Alive && sooner.SquaredBound <= farSquare)
                stack[top++] = sooner;
        }
    };
    // Whether every point at a distance not clearly farther than the best
    // lies inside the node's box, away from its edges. Every point outside
    // the node's subtree lies beyond an edge of that box (or on it), on the
    // far side of a split above it, and so is then clearly farther.
    auto nearOnlyInside = [&](const Node& node) {
        if (!(farSquare < noValueSquare))
            return false;
        const double r = std::sqrt(farSquare) * (1 + 1e-12);
        return xp - r > node.X0 && xp + r < node.X1 && yp - r > node.Y0 && yp + r < node.Y1;
    };

    // A walk asks from the point it has just removed. Its leaf is then
    // searched first and the tree upwards from there, each sibling subtree in
    // turn, until only the subtree searched so far can hold a point not
    // clearly farther than the best: a few levels instead of the whole depth.
    std::int32_t leaf = -1;
    if (FLastRemoved >= 0) {
        const Entry& removed = FEntries[static_cast<std::size_t>(FLastRemoved)];
        if (removed.X == xp && removed.Y == yp)
            leaf = FLeafOf[static_cast<std::size_t>(FLastRemoved)];
    }
    if (leaf < 0) {
        search(0);
    } else {
        search(leaf);
        for (std::int32_t child = leaf, id = FNodes[static_cast<std::size_t>(leaf)].Parent; id >= 0;
             child = id, id = FNodes[static_cast<std::size_t>(id)].Parent) {
            if (nearOnlyInside(FNodes[static_cast<std::size_t>(child)]))
                break;
            const Node& node = FNodes[static_cast<std::size_t>(id)];
            search(node.Left == child ? node.Right : node.Left);
        }
    }
    if (bestPosition >= 0)
        distance = best;
    return bestPosition;
}

} // namespace satrove
