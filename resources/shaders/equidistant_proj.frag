// Equidistant fisheye lens: the distance from the circle's centre grows in
// step with the angle from the optical axis (+z); 90 degrees reach the rim
// (distance 1), so directions behind the lens land outside the unit disc.
#ifdef GL_ES
precision highp float;
#endif

vec2 projectDirection(vec3 direction)
{
    vec3 d = normalize(direction);
    float theta = acos(clamp(d.z, -1.0, 1.0));
    float side = length(d.xy);
    if (side < 1e-6)
        return vec2(0.0, theta > 1.0 ? 2.0 : 0.0);
    return d.xy / side * (theta / radians(90.0));
}
