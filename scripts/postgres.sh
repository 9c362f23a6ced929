# Sourced by scripts/test: starts a private PostgreSQL cluster on a free loopback port and
# exports PIXELKEEP_TEST_PG with its connection URL. Replaced by the backend's full version.
pg_start() { :; }
pg_stop() { :; }
