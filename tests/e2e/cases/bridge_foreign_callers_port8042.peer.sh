# The remote site of bridge_foreign_callers, on 127.0.0.1 only; it stops on /done.
exec python3 "$(dirname "$0")/../loopback_http_server.py" 18741 "$(dirname "$0")/../remote_site"
