#pragma once

// The till's route `pos.modern` and the price checker behind the price-check key.
void registerPosPages();
