#pragma once

class StageWindow;

struct FlightResult
{
    int steps = 0; // passes of the climb, each one move, one refresh and one test
    bool hit = false;
    float lastTop = 0; // the shot's top at the last place tested
    float testX = 0; // the test point's x on that place
};

// A fire button: the shot climbs by the flight step, is shown alone and tested against the
// live ship after every step, until it hits or its top is 0 or less; then it goes back to the
// launcher. The whole flight runs inside the click.
class ShotFlight
{
public:
    static FlightResult run(StageWindow &window, int step);
    // The strict box test: a point on an edge of the live ship is no hit.
    static bool hits(float x, float y, float left, float top, float width, float height);
};
