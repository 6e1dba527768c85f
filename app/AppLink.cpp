// Keeps the app library non-empty while its sources fill up.
namespace formicary_link { int app = 0; }
