#pragma once

// Whether a map of the key provider (the paid tile service that needs an API key) has been
// drawn in this run. The settings page reloads after a change of the map settings only then:
// a map already drawn with the old key keeps it until the page is built again.
class MapDrawState
{
public:
    static bool keyProviderShown();
    static void markKeyProviderShown();
    // Tests start from a run in which no map was drawn.
    static void reset();
};
