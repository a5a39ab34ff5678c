"""The fake service's download area, filled by a test: release-control
documents, UI manifests with their objects, release manifests and installers,
each signed at test time with the real `minisign` tool under the test build's
key (its secret key is passwordless and lives in the fixtures folder).
"""
import base64
import datetime
import hashlib
import json
import os
import subprocess

AREA_PATH = "/downloads/masaustu"


def stamp(offset_seconds=0):
    t = datetime.datetime.now(datetime.timezone.utc) + datetime.timedelta(seconds=offset_seconds)
    return t.strftime("%Y-%m-%dT%H:%M:%SZ")


class DownloadArea:
    def __init__(self, folder, secret_key, origin):
        """origin: the service's site origin, which serves the area at AREA_PATH."""
        self.folder, self.secret_key, self.site = folder, secret_key, origin + AREA_PATH
        os.makedirs(os.path.join(folder, "ui-objects"), exist_ok=True)

    def path(self, name):
        return os.path.join(self.folder, name)

    def sign(self, name, comment=None):
        """The base64 of the minisign signature file of `name`."""
        sig = self.path(name) + ".minisig"
        args = ["minisign", "-S", "-s", self.secret_key, "-m", self.path(name), "-x", sig]
        if comment:
            args += ["-t", comment]
        subprocess.run(args, check=True, capture_output=True, stdin=subprocess.DEVNULL)
        with open(sig, "rb") as f:
            text = f.read()
        os.remove(sig)
        return base64.b64encode(text).decode()

    def write(self, name, data):
        with open(self.path(name), "wb") as f:
            f.write(data if isinstance(data, bytes) else data.encode())

    def publish_signed(self, name, text):
        """`name` and `name`.sig; the signature is written last so a reader never pairs old and new."""
        self.write(name, text)
        self.write(name + ".sig", self.sign(name))

    def withdraw(self, *names):
        for name in names:
            for n in (name, name + ".sig"):
                if os.path.exists(self.path(n)):
                    os.remove(self.path(n))

    def release_control(self, **fields):
        doc = {"schema": 1, "generatedAt": stamp()}
        doc.update(fields)
        self.publish_signed("release-control.json", json.dumps(doc))

    def ui_patch(self, files):
        """Publishes a manifest of {path: bytes} with its objects; answers the frontendHash."""
        entries = {}
        for path, data in sorted(files.items()):
            digest = hashlib.sha256(data).hexdigest()
            with open(os.path.join(self.folder, "ui-objects", digest), "wb") as f:
                f.write(data)
            entries[path] = {"sha256": digest, "size": len(data)}
        frontend = hashlib.sha256(json.dumps(entries, sort_keys=True).encode()).hexdigest()
        manifest = {"schema": 1, "nativeVersion": "1.0.21", "frontendHash": frontend,
                    "generatedAt": stamp(), "objectsBaseUrl": self.site + "/ui-objects/", "files": entries}
        self.publish_signed("ui-manifest.json", json.dumps(manifest, ensure_ascii=False))
        return frontend

    def release(self, version, package, name):
        """An installer under `name` (the signed file name) and latest.json pointing at it."""
        self.write(name, package)
        signature = self.sign(name, comment=f"timestamp:0\tfile:{name}")
        self.write("latest.json", json.dumps({"version": version, "platforms": {
            "linux-x86_64": {"url": f"{self.site}/{name}", "signature": signature}}}))


def stand_in_package(record_to, size=3 * 1024 * 1024):
    """A shell script that writes its arguments, one a line, to `record_to`;
    padded with comment lines so that its download takes a few chunks."""
    head = f"#!/bin/sh\nprintf '%s\\n' \"$@\" > '{record_to}'\nexit 0\n".encode()
    line = b"#" + b"-" * 1022 + b"\n"
    return head + line * max(0, (size - len(head)) // len(line))
