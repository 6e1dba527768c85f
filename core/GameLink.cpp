// Keeps the game library non-empty while its folders fill up.
namespace formicary_link { int game = 0; }
