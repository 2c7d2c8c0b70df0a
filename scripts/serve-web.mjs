// A static file server for the browser build, on the loopback address only.
import fs from "node:fs";
import http from "node:http";
import path from "node:path";

const types = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript",
  ".wasm": "application/wasm",
  ".data": "application/octet-stream",
  ".png": "image/png",
};

// Serves `folder` on `host`:`port` (0: any free port); resolves to the server with its `url`.
export function serve(folder, { host = "127.0.0.1", port = 0 } = {}) {
  const root = path.resolve(folder);
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, "http://page").pathname);
    const file = path.join(root, name === "/" ? "index.html" : name);
    if (!file.startsWith(root + path.sep)) {
      response.writeHead(403).end();
      return;
    }
    fs.readFile(file, (error, content) => {
      if (error) {
        response.writeHead(404).end();
        return;
      }
      response.writeHead(200, { "Content-Type": types[path.extname(file)] ?? "application/octet-stream",
                                "Cache-Control": "no-cache" });
      response.end(content);
    });
  });
  return new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(port, host, () => {
      server.url = `http://${host === "0.0.0.0" ? "127.0.0.1" : host}:${server.address().port}/`;
      resolve(server);
    });
  });
}

// As a program: `node scripts/serve-web.mjs FOLDER HOST PORT` serves until stopped.
if (import.meta.url === `file://${process.argv[1]}`) {
  const [folder, host, port] = process.argv.slice(2);
  const server = await serve(folder, { host, port: Number(port) });
  const shown = host === "127.0.0.1" ? server.url : `http://${host}:${server.address().port}/`;
  console.log(`Stillshot is served at ${shown} - open it in a browser (Ctrl+C stops)`);
}
